// SPDX-License-Identifier: GPL-3.0-or-later
// The verifiable byte patterns a virtual board streams, so a receiver can check every byte.
#pragma once

#include <cstdint>
#include <string>

enum class PatternKind {
    Binary,  // byte i is i mod 251: a lost or doubled byte shows at once
    Lines,   // "0000001 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", numbered
    Records, // "/0000001,ABCDEFGHIJKLMNOPQRSTUVWXYZ": '/'-separated records
};

// The byte at position `index` of the endless pattern.
uint8_t PatternByte(PatternKind kind, uint64_t index);
// The first `count` bytes of the pattern.
std::string PatternBytes(PatternKind kind, uint64_t count);
