// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet decoder on any stream: cut at any places it gives the same data and commands as
// whole; data encoded and decoded comes back identical; no subnegotiation outgrows its bound.
#include "TelnetCodec.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Decoded {
    std::string data;
    std::vector<Telnet::Command> commands;
    bool operator==(const Decoded&) const = default;
};

// The stream fed in the pieces that `cuts` (ascending offsets) make.
Decoded decode(const uint8_t* bytes, size_t size, const std::vector<size_t>& cuts) {
    Telnet::Decoder decoder;
    Decoded out;
    size_t from = 0;
    for (size_t cut : cuts) {
        decoder.Feed(bytes + from, cut - from, out.data, out.commands);
        from = cut;
    }
    decoder.Feed(bytes + from, size - from, out.data, out.commands);
    return out;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Decoded whole = decode(data, size, {});
    for (const Telnet::Command& command : whole.commands)
        if (command.payload.size() > Telnet::Decoder::kMaxPayload)
            fail("a subnegotiation kept beyond its bound");

    // Cut everywhere (one byte at a time), and at two places the input itself chooses.
    std::vector<size_t> everywhere;
    for (size_t i = 1; i < size; ++i)
        everywhere.push_back(i);
    if (decode(data, size, everywhere) != whole)
        fail("a stream fed byte by byte decodes differently");
    if (size >= 2) {
        size_t a = data[0] % size, b = data[size - 1] % size;
        if (a > b)
            std::swap(a, b);
        if (decode(data, size, {a, b}) != whole)
            fail("a stream cut in three decodes differently");
    }

    // Any bytes as data go out and come back as they were, with no command.
    const std::string encoded = Telnet::EncodeData(data, size);
    const Decoded back =
        decode(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(), {});
    if (back.data != std::string(reinterpret_cast<const char*>(data), size) ||
        !back.commands.empty())
        fail("encoded data does not decode to itself");
    return 0;
}
