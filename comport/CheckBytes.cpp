// SPDX-License-Identifier: GPL-3.0-or-later
// The check algorithms, bit by bit from their definitions: a command is at most 64 KiB.
#include "CheckBytes.h"

#include "CommandEncoding.h"

// Computes the check bytes of a command and lays them out in sending order. WriteCheck picks the
// algorithm, writes its result and returns the byte count; CheckSize gives that count without
// computing anything, so the two must agree for each kind. The destination needs room for that
// many bytes. Xor is the fallback in both switches and for numbers out of range.
uint8_t Sum8(const uint8_t* bytes, uint32_t count) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum = uint8_t(sum + bytes[i]);
    return sum;
}

uint16_t Crc16Modbus(const uint8_t* bytes, uint32_t count) {
    // 0xA001 is 0x8005 with its bits reversed: the register shifts right.
    uint16_t crc = 0xFFFF;
    for (uint32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

uint16_t Crc16CcittFalse(const uint8_t* bytes, uint32_t count) {
    uint16_t crc = 0xFFFF;
    for (uint32_t i = 0; i < count; ++i) {
        // Highest bit first, the mirror of the Modbus loop: the byte enters at the top and the
        // register shifts left.
        crc ^= uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

uint32_t Crc32(const uint8_t* bytes, uint32_t count) {
    // 0xEDB88320 is 0x04C11DB7 reflected; the register starts and ends inverted.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // With no input the register is still all ones, so the result is 0; both 16-bit CRCs give
    // 0xFFFF then.
    return ~crc;
}

int CheckSize(CheckKind kind) {
    switch (kind) {
    case CheckKind::Crc16Modbus:
    case CheckKind::Crc16CcittFalse:
        return 2;
    case CheckKind::Crc32:
        return 4;
    case CheckKind::Xor:
    case CheckKind::Sum8:
        break;
    }
    return 1;
}

int WriteCheck(CheckKind kind, const uint8_t* bytes, uint32_t count, uint8_t* destination) {
    switch (kind) {
    case CheckKind::Sum8:
        destination[0] = Sum8(bytes, count);
        return 1;
    case CheckKind::Crc16Modbus: {
        const uint16_t crc = Crc16Modbus(bytes, count);
        // Low byte first: 0x1234 is written as 34 12.
        destination[0] = uint8_t(crc);
        destination[1] = uint8_t(crc >> 8);
        return 2;
    }
    case CheckKind::Crc16CcittFalse: {
        const uint16_t crc = Crc16CcittFalse(bytes, count);
        // High byte first, unlike Modbus: 0x1234 is written as 12 34.
        destination[0] = uint8_t(crc >> 8);
        destination[1] = uint8_t(crc);
        return 2;
    }
    case CheckKind::Crc32: {
        // Low byte first, as zlib-based protocols (and Ethernet's frame check) send it.
        const uint32_t crc = Crc32(bytes, count);
        for (int i = 0; i < 4; ++i)
            destination[i] = uint8_t(crc >> (8 * i));
        return 4;
    }
    case CheckKind::Xor:
        break;
    }
    destination[0] = XorCheckByte(bytes, count);
    return 1;
}

CheckKind CheckKindFromNumber(int64_t number) {
    // The range is checked on the full 64 bits before the cast, so -1 or kCheckKinds itself gives
    // Xor.
    return number >= 0 && number < kCheckKinds ? CheckKind(number) : CheckKind::Xor;
}
