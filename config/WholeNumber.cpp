// SPDX-License-Identifier: GPL-3.0-or-later
// Strict decimal parsing for box texts and configuration values.
#include "WholeNumber.h"

// Blanks are dropped from both ends and one sign is taken before the digits add up in 64 bits; the
// QString overload passes its ASCII text through here.
std::optional<int32_t> WholeNumber(QByteArrayView text) {
    qsizetype i = 0, end = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == end)
        return std::nullopt;
    int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps the sum far from 64-bit overflow. 2147483648 may pass
        // here because "-2147483648" is valid; without the minus, the final range check refuses
        // it.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int32_t(value);
}

std::optional<int32_t> WholeNumber(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127)
            return std::nullopt;
    return WholeNumber(QByteArrayView(text.toLatin1()));
}
