// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet decoder's states, and the encoding of data and client commands.
#include "TelnetCodec.h"

namespace Telnet {

// Splits a received Telnet stream into plain bytes, appended to `data`, and commands, appended to
// `commands`; neither is cleared first. The state lives in the decoder, so a sequence cut off at
// the end of one call goes on with the next.
void Decoder::Feed(const uint8_t* bytes, size_t count, std::string& data,
                   std::vector<Command>& commands) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (state) {
        case State::Data:
            if (b == kIac)
                state = State::Iac;
            else
                data += char(b);
            break;
        case State::Iac:
            // This test must come first: IAC (255) is also at least WILL (251) and would pass for
            // a verb.
            if (b == kIac) {
                data += char(0xFF);
                state = State::Data;
            } else if (b >= kWill) { // WILL, WONT, DO, DONT
                verb = b;
                state = State::Option;
            } else if (b == kSb) {
                sub = Command{kSb, 0, {}};
                subTooLong = false;
                state = State::Option;
                // Marks the next byte as the option of a subnegotiation, not of a WILL or DONT.
                verb = kSb;
            } else {
                state = State::Data; // NOP, GA, a stray SE and the like carry nothing
            }
            break;
        case State::Option:
            if (verb == kSb) {
                sub.option = b;
                state = State::Sub;
            } else {
                commands.push_back(Command{verb, b, {}});
                state = State::Data;
            }
            break;
        // Past `kMaxPayload` bytes are dropped but still read up to IAC SE, so the rest never
        // lands in `data`.
        case State::Sub:
            if (b == kIac)
                state = State::SubIac;
            else if (sub.payload.size() < kMaxPayload)
                sub.payload += char(b);
            else
                subTooLong = true;
            break;
        case State::SubIac:
            if (b == kIac) {
                if (sub.payload.size() < kMaxPayload)
                    sub.payload += char(0xFF);
                else
                    subTooLong = true;
                state = State::Sub;
            } else if (b == kSe) {
                // An overlong subnegotiation is discarded whole, not handed on truncated.
                if (!subTooLong)
                    commands.push_back(std::move(sub));
                sub = Command{};
                state = State::Data;
            } else {
                // IAC and a command inside a subnegotiation ends it unfinished (RFC 855's
                // sloppy servers): drop it and read the command.
                sub = Command{};
                state = State::Iac;
                // Reads this byte again in state Iac. At `i` 0 the unsigned index wraps, and the
                // loop's `++i` brings it back to 0.
                --i;
            }
            break;
        }
    }
}

// Doubles each IAC so that the far end reads it as data: 41 FF 42 becomes 41 FF FF 42.
std::string EncodeData(const uint8_t* bytes, size_t count) {
    std::string out;
    out.reserve(count + count / 64 + 4);
    for (size_t i = 0; i < count; ++i) {
        out += char(bytes[i]);
        if (bytes[i] == kIac)
            out += char(kIac);
    }
    return out;
}

std::string Negotiation(uint8_t verb, uint8_t option) {
    return {char(kIac), char(verb), char(option)};
}

// Only `value` is escaped: a value of FF goes out as FF FF before the closing IAC SE, while
// `command` is sent as given.
std::string ComPortCommand(uint8_t command, const std::string& value) {
    std::string out{char(kIac), char(kSb), char(kComPort), char(command)};
    out += EncodeData(reinterpret_cast<const uint8_t*>(value.data()), value.size());
    out += char(kIac);
    out += char(kSe);
    return out;
}
std::string SetControlCommand(ControlValue value) {
    return ComPortCommand(kSetControl, std::string(1, char(value)));
}
} // namespace Telnet
