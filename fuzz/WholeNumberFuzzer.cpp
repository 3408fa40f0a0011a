// SPDX-License-Identifier: GPL-3.0-or-later
// Whole numbers against strtoll-style rules: blanks around, an optional sign, decimal digits
// only, within 32 bits.
#include "WholeNumber.h"

#include <QString>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Works out the answer by plain steps, apart from WholeNumber, so the two can be compared. The
// text is a copy, trimmed in place; an empty result stands for no number.
std::optional<int32_t> reference(std::string text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.erase(0, 1);
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    const size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // True for empty text and for a lone sign: "+" has size 1 and digits 1.
    if (text.size() == digits)
        return std::nullopt;
    // Checked before strtoll, which would skip blanks after the sign's place or stop quietly at a
    // stray character or zero byte.
    for (size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = reference(text);
    // Optionals compare equal when both are empty or both hold the same value.
    if (WholeNumber(QByteArrayView(text.data(), qsizetype(size))) != expected) {
        std::fprintf(stderr, "oracle: bytes read differently from the reference\n");
        std::abort();
    }
    // A box's text: any character beyond ASCII makes it no number.
    if (WholeNumber(QString::fromLatin1(text.data(), qsizetype(size))) != expected) {
        std::fprintf(stderr, "oracle: text read differently from the reference\n");
        std::abort();
    }
    return 0;
}
