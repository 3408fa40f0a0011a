// SPDX-License-Identifier: GPL-3.0-or-later
// The checks a command may end with: XOR byte, 8-bit sum, two CRC-16s and CRC-32.
#pragma once

#include <cstdint>

// Which check follows a command when the ECC box is ticked. The numbers are what Pellum.cfg
// stores under "CheckKind"; XOR is the one the program always had.
enum class CheckKind : int32_t {
    Xor = 0,             // one byte: 0x7F exclusive-or every byte (XorCheckByte)
    Sum8 = 1,            // one byte: the bytes' sum modulo 256
    Crc16Modbus = 2,     // two bytes, low first: poly 0x8005 reflected, init 0xFFFF
    Crc16CcittFalse = 3, // two bytes, high first: poly 0x1021, init 0xFFFF, not reflected
    Crc32 = 4,           // four bytes, low first: the zlib/IEEE CRC-32
};
constexpr int kCheckKinds = 5;
// The longest check, in bytes.
constexpr int kLargestCheck = 4;

uint8_t Sum8(const uint8_t* bytes, uint32_t count);
uint16_t Crc16Modbus(const uint8_t* bytes, uint32_t count);
uint16_t Crc16CcittFalse(const uint8_t* bytes, uint32_t count);
uint32_t Crc32(const uint8_t* bytes, uint32_t count);

// Bytes `kind` adds after a command: 1, 2 or 4.
int CheckSize(CheckKind kind);
// Writes the check of `count` bytes as it goes on the wire to `destination` (room for
// kLargestCheck) and returns its size.
int WriteCheck(CheckKind kind, const uint8_t* bytes, uint32_t count, uint8_t* destination);
// A stored number as a kind; anything unknown is XOR.
CheckKind CheckKindFromNumber(int64_t number);
