// SPDX-License-Identifier: GPL-3.0-or-later
// Parses the network addresses that ports/ entries may hold.
#include "NetworkPort.h"

namespace {
constexpr const char* kRfc2217 = "rfc2217://";
constexpr const char* kTcp = "tcp://";
} // namespace

bool IsNetworkAddress(const std::string& name) {
    return name.rfind(kRfc2217, 0) == 0 || name.rfind(kTcp, 0) == 0;
}

std::optional<NetworkPort> ParseNetworkPort(const std::string& address) {
    NetworkPort port;
    std::string rest;
    if (address.rfind(kRfc2217, 0) == 0) {
        port.rfc2217 = true;
        rest = address.substr(std::char_traits<char>::length(kRfc2217));
    } else if (address.rfind(kTcp, 0) == 0) {
        rest = address.substr(std::char_traits<char>::length(kTcp));
    } else {
        return std::nullopt;
    }
    size_t colon = 0;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        port.host = rest.substr(1, close - 1);
        colon = close + 1;
        if (port.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return std::nullopt;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string::npos)
            return std::nullopt;
        port.host = rest.substr(0, colon);
        // A name or an IPv4 address: letters, digits, '-', '.', '_' only.
        for (char c : port.host)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
                return std::nullopt;
    }
    port.service = rest.substr(colon + 1);
    if (port.host.empty() || port.service.empty() || port.service.size() > 5 ||
        port.service.find_first_not_of("0123456789") != std::string::npos ||
        port.service.front() == '0' || std::stoi(port.service) > 65535)
        return std::nullopt;
    return port;
}
