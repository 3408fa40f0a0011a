// SPDX-License-Identifier: GPL-3.0-or-later
// Generates the board's stream patterns.
#include "Pattern.h"

#include <cstdio>

namespace {
// Computes a pattern's byte from its position alone, so sender and checker need no shared state.
// The text kinds rebuild the whole record around that position and pick one character.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint64_t kRecord = 36; // 7 digits + 27 + 2 separator bytes
} // namespace

uint8_t PatternByte(PatternKind kind, uint64_t index) {
    if (kind == PatternKind::Binary)
        return uint8_t(index % 251);
    // Index 40 lies in record 2, at offset 4. The modulo below keeps numbers at 7 digits, so every
    // record stays 36 bytes long.
    const uint64_t number = index / kRecord + 1;
    char record[kRecord + 1];
    if (kind == PatternKind::Lines)
        std::snprintf(record, sizeof record, "%07llu %s\r\n",
                      static_cast<unsigned long long>(number % 10000000), kLetters);
    else
        std::snprintf(record, sizeof record, "/%07llu,%s ",
                      static_cast<unsigned long long>(number % 10000000), kLetters);
    return uint8_t(record[index % kRecord]);
}

std::string PatternBytes(PatternKind kind, uint64_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        bytes.push_back(char(PatternByte(kind, i)));
    return bytes;
}
