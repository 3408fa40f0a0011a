// SPDX-License-Identifier: GPL-3.0-or-later
// Command encoding against the rules stated another way: the text splits at single spaces into
// runs of hex digits of even length; the pair and byte limits; the XOR check byte.
#include "CommandEncoding.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
int hexValue(char c) {
    const char* digits = "0123456789abcdef";
    const char lower = (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
    const char* at = lower ? std::strchr(digits, lower) : nullptr;
    return at ? int(at - digits) : -1;
}

// Valid when every run between single spaces is a non-empty, even run of hex digits; only the
// run after a final space may be empty. Nothing when the text is no command.
bool referenceHex(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.empty())
        return false;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(' ', start);
        const bool last = space == std::string::npos;
        const std::string run = text.substr(start, last ? std::string::npos : space - start);
        if (run.empty())
            return last && start > 0;
        if (run.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < run.size(); i += 2) {
            const int high = hexValue(run[i]), low = hexValue(run[i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes.push_back(uint8_t(high * 16 + low));
        }
        if (last)
            return true;
        start = space + 1;
    }
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the limit; the rest is the text up to its first zero byte.
    static constexpr int32_t kLimits[] = {1, 2, 3, 4, 7, 16, 64, 65536};
    const int32_t limit = kLimits[data[0] % 8];
    const std::string text(reinterpret_cast<const char*>(data + 1),
                           strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    // Exactly `limit` bytes: a write past the limit is a heap overflow the sanitizer reports.
    std::vector<uint8_t> out(static_cast<size_t>(limit));

    std::vector<uint8_t> expected;
    const bool valid = referenceHex(text, expected) && expected.size() <= size_t(limit);
    const int32_t count = HexTextToBytes(out.data(), text.c_str(), limit);
    if (count != (valid ? int32_t(expected.size()) : 0))
        fail("hex count differs from the reference");
    if (valid && std::memcmp(out.data(), expected.data(), expected.size()) != 0)
        fail("hex bytes differ from the reference");

    const bool textValid = !text.empty() && text.size() <= size_t(limit);
    const int32_t textCount = TextToBytes(out.data(), text.c_str(), limit);
    if (textCount != (textValid ? int32_t(text.size()) : 0))
        fail("text count differs from the reference");
    if (textValid && std::memcmp(out.data(), text.data(), text.size()) != 0)
        fail("text bytes differ from the reference");

    uint8_t check = 0x7F;
    for (char c : text)
        check = uint8_t(check ^ uint8_t(c));
    if (XorCheckByte(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())) != check)
        fail("check byte differs from the reference");
    return 0;
}
