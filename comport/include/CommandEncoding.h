// SPDX-License-Identifier: GPL-3.0-or-later
// Turning command text into bytes: hexadecimal pairs or raw text, and the check byte.
#pragma once

#include <cstdint>

// The value of a hex digit (either case), or -1 for any other character.
int HexDigitValue(char c);
// Pairs of hex digits, each followed by at most one space; 0 for empty or invalid text
// or more than `limit` pairs.
int32_t HexTextToBytes(uint8_t* destination, const char* text, int32_t limit);
// Where HexTextToBytes finds `text` wrong: the offset of the first byte that is no hex digit
// where one must stand (the terminator, for a pair cut short), or -1 when the text is only
// pairs. The count of pairs is not looked at.
int32_t HexTextFaultAt(const char* text);
// The text's bytes up to its terminating zero; 0 for empty text or more than `limit` bytes.
int32_t TextToBytes(uint8_t* destination, const char* text, int32_t limit);
// 0x7F exclusive-or every byte.
uint8_t XorCheckByte(const uint8_t* bytes, uint32_t count);
