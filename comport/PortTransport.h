// SPDX-License-Identifier: GPL-3.0-or-later
// The port object's one view of a line, whatever carries it: a serial device (a tty) or a
// port behind a serial-to-network server. Each operation records a failure with
// SetLastSystemFailure and returns false.
#pragma once

#include "ControlLines.h"
#include "TermiosSettings.h"

#include <cstdint>
#include <memory>
#include <string>

class PortTransport {
  public:
    virtual ~PortTransport() = default;
    // Puts the line settings into effect (on a network port: asks the server, and checks
    // its answers).
    virtual bool Configure(const LineSettings& settings) = 0;
    // Discards both queues, here and, where there is one, at the server.
    virtual bool Purge() = 0;
    // Data bytes that wait to be read.
    virtual bool InputQueueCount(uint32_t& inQueue) = 0;
    // Bytes still on their way out.
    virtual bool OutputQueueCount(uint32_t& outQueue) = 0;
    // Reads `count` data bytes that are already waiting.
    virtual bool ReadWaiting(uint8_t* buffer, uint32_t count, uint32_t& bytesRead) = 0;
    // Writes all bytes.
    virtual bool WriteAll(const uint8_t* bytes, uint32_t count) = 0;
    // Raises or drops DTR or RTS now (on a network port: asks the server, and checks its
    // answer). Opening leaves both raised.
    virtual bool SetControlLine(ControlLine line, bool raised) = 0;
    // Starts or ends a break now; whoever starts one times it.
    virtual bool SetBreak(bool on) = 0;
    // Lets the line go; the object is done afterwards.
    virtual bool Close() = 0;
};

// Opens what a resolved port name stands for: a network address ("rfc2217://", "tcp://")
// or a device path. Null when that fails, with the failure recorded.
std::unique_ptr<PortTransport> OpenTransport(const std::string& resolvedName);

// The transports themselves.
std::unique_ptr<PortTransport> OpenTtyTransport(const std::string& devicePath);
std::unique_ptr<PortTransport> OpenNetworkTransport(const std::string& address);
