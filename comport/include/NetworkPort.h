// SPDX-License-Identifier: GPL-3.0-or-later
// The address of a port behind a serial-to-network server, as a ports/ entry names it:
// "rfc2217://HOST:PORT" or "tcp://HOST:PORT", HOST a name, an IPv4 address or "[IPv6]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A server that takes nothing for this long while bytes wait for it is treated as gone.
inline constexpr uint64_t kStallLimitMs = 10000;

struct NetworkPort {
    bool rfc2217 = false; // Telnet with the Com Port option; else plain TCP
    std::string host;     // without the brackets of an IPv6 address
    std::string service;  // the port number, 1 to 65535, as digits
};

// Whether a resolved port name is a network address at all (then it is no device path).
bool IsNetworkAddress(const std::string& name);
// The parts of a network address; nothing when it is not a valid one.
std::optional<NetworkPort> ParseNetworkPort(const std::string& address);
