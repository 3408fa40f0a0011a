// SPDX-License-Identifier: GPL-3.0-or-later
// Telnet (RFC 854) and its Com Port option (RFC 2217) as bytes: an incremental decoder that
// takes the data out of a stream of data and commands wherever a read cuts it, and the
// encoding of data and of the commands a client sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0;   // transmit binary (RFC 856)
constexpr uint8_t kComPort = 44; // Com Port Control (RFC 2217)

// RFC 2217's client commands; the server answers each with the code plus 100.
enum ComPortCommand : uint8_t {
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kPurgeData = 12,
};
constexpr uint8_t kServerAnswer = 100;

// SET-CONTROL's values for the break and the modem lines (RFC 2217); the server answers with
// the state it set.
enum ControlValue : uint8_t {
    kBreakOn = 5,
    kBreakOff = 6,
    kDtrOn = 8,
    kDtrOff = 9,
    kRtsOn = 11,
    kRtsOff = 12,
};

// A command found between the data: an option negotiation, or a subnegotiation with its
// payload (IAC IAC inside it already made one 0xFF).
struct Command {
    uint8_t verb = 0; // kWill, kWont, kDo, kDont or kSb
    uint8_t option = 0;
    std::string payload; // kSb only
    bool operator==(const Command&) const = default;
};

class Decoder {
  public:
    // A subnegotiation longer than this is cut and dropped, not kept: a server cannot make
    // the client's memory grow.
    static constexpr size_t kMaxPayload = 64;

    // Decodes the next bytes of the stream: data goes to `data`, whole commands to
    // `commands`. A command cut at the end is finished by the next call.
    void Feed(const uint8_t* bytes, size_t count, std::string& data,
              std::vector<Command>& commands);

  private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    State state = State::Data;
    uint8_t verb = 0;
    bool subTooLong = false;
    Command sub;
};

// Data as it goes on the wire: each 0xFF doubled.
std::string EncodeData(const uint8_t* bytes, size_t count);
// IAC verb option.
std::string Negotiation(uint8_t verb, uint8_t option);
// IAC SB COM-PORT-OPTION command value IAC SE, 0xFF in the value doubled.
std::string ComPortCommand(uint8_t command, const std::string& value);
// IAC SB COM-PORT-OPTION SET-CONTROL value IAC SE.
std::string SetControlCommand(ControlValue value);
} // namespace Telnet
