// SPDX-License-Identifier: GPL-3.0-or-later
// Parses the network addresses that ports/ entries may hold.
#include "NetworkPort.h"

#include <cctype>
#include <string_view>

namespace {
constexpr std::string_view kRfc2217 = "rfc2217://";
constexpr std::string_view kTcp = "tcp://";

// The entry without the blanks an editor may have left before it.
std::string_view withoutLeadingBlanks(std::string_view name) {
    const size_t start = name.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : name.substr(start);
}

// A URL's scheme is the same in any case (RFC 3986).
bool hasScheme(std::string_view name, std::string_view scheme) {
    if (name.size() < scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != scheme[i])
            return false;
    return true;
}

// Letters, digits, '-', '.' and '_': a host name, an IPv4 address or an interface name.
bool isNameCharacters(std::string_view text) {
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
            return false;
    return true;
}
} // namespace

bool IsNetworkAddress(const std::string& name) {
    const std::string_view entry = withoutLeadingBlanks(name);
    return hasScheme(entry, kRfc2217) || hasScheme(entry, kTcp);
}

std::optional<NetworkPort> ParseNetworkPort(const std::string& address) {
    const std::string_view entry = withoutLeadingBlanks(address);
    NetworkPort port;
    std::string_view rest;
    if (hasScheme(entry, kRfc2217)) {
        port.rfc2217 = true;
        rest = entry.substr(kRfc2217.size());
    } else if (hasScheme(entry, kTcp)) {
        rest = entry.substr(kTcp.size());
    } else {
        return std::nullopt;
    }
    size_t colon = 0;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        port.host = std::string(rest.substr(1, close - 1));
        colon = close + 1;
        // An IPv6 address, with the zone of a link-local one where it has one ("fe80::1%eth0").
        const size_t zone = port.host.find('%');
        const std::string_view numbers = std::string_view(port.host).substr(0, zone);
        if (numbers.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
            return std::nullopt;
        if (zone != std::string::npos &&
            (zone + 1 == port.host.size() ||
             !isNameCharacters(std::string_view(port.host).substr(zone + 1))))
            return std::nullopt;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        port.host = std::string(rest.substr(0, colon));
        if (!isNameCharacters(port.host))
            return std::nullopt;
    }
    port.service = std::string(rest.substr(colon + 1));
    if (port.host.empty() || port.service.empty() || port.service.size() > 5 ||
        port.service.find_first_not_of("0123456789") != std::string::npos ||
        port.service.front() == '0' || std::stoi(port.service) > 65535)
        return std::nullopt;
    return port;
}
