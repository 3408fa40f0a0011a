// SPDX-License-Identifier: GPL-3.0-or-later
// The two command parsers and the check byte.
#include "CommandEncoding.h"

// Turns command text into bytes, taken as they stand or read as hex pairs, and computes an XOR
// check byte. Both parsers return 0 rather than a partial command, and TComPort::Send turns that 0
// into nullopt.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int32_t HexTextToBytes(uint8_t* destination, const char* text, int32_t limit) {
    int32_t count = 0;
    const char* p = text;
    while (count < limit && *p != '\0') {
        const int high = HexDigitValue(p[0]);
        if (high < 0)
            return 0;
        const int low = HexDigitValue(p[1]); // p[1] is the terminator at worst
        if (low < 0)
            return 0;
        destination[count++] = uint8_t(high * 16 + low);
        p += 2;
        // One space may follow a pair, even the last; a second fails as a digit.
        if (*p == ' ')
            ++p;
    }
    return *p == '\0' ? count : 0;
}

// Walks like HexTextToBytes but without a limit, so empty or overlong text also gives -1; "414"
// gives 3, the terminator's index.
int32_t HexTextFaultAt(const char* text) {
    const char* p = text;
    while (*p != '\0') {
        if (HexDigitValue(p[0]) < 0)
            return int32_t(p - text);
        if (HexDigitValue(p[1]) < 0)
            return int32_t(p + 1 - text);
        p += 2;
        if (*p == ' ')
            ++p;
    }
    return -1;
}

int32_t TextToBytes(uint8_t* destination, const char* text, int32_t limit) {
    int32_t count = 0;
    while (count < limit && text[count] != '\0') {
        destination[count] = uint8_t(text[count]);
        ++count;
    }
    // Text of exactly `limit` bytes still passes.
    return text[count] == '\0' ? count : 0;
}

// Bytes 0x41 0x42 give 0x7F ^ 0x41 ^ 0x42 = 0x7C; no bytes give 0x7F.
uint8_t XorCheckByte(const uint8_t* bytes, uint32_t count) {
    uint8_t check = 0x7F;
    for (uint32_t i = 0; i < count; ++i)
        check ^= bytes[i];
    return check;
}
