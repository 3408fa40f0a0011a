// SPDX-License-Identifier: GPL-3.0-or-later
// Line settings of an open port and their translation to the kernel's termios2 record.
#pragma once

#include <cstdint>

// What the port object asks of the line, in the codes of its callers' lists.
struct LineSettings {
    uint32_t baudRate = 9600;
    uint8_t dataBits = 8;      // 5..8
    uint8_t stopBitsIndex = 0; // 0: 1, 1: 1.5 (only with 5 data bits), 2: 2 (not with 5)
    uint8_t parityIndex = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool hardwareHandshake = false;
};

// The settings from the callers' whole numbers; out-of-range codes are left for
// BuildRawTermios to refuse.
LineSettings MakeLineSettings(uint32_t baudRate, int dataBits, int stopBitsIndex, int parityIndex,
                              bool hardwareHandshake = false);

// The termios2 fields the port layer sets, free of the kernel header so that callers
// can include <termios.h> beside it.
struct RawTermios {
    uint32_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
    uint32_t ispeed = 0, ospeed = 0;
    uint8_t vmin = 0, vtime = 0;
};

// Pure translation: 0, or EINVAL when the settings cannot be put on a line
// (baud 0, data bits outside 5..8, an unknown parity or stop-bits code, 1.5 stop bits
// with more than 5 data bits, 2 stop bits with 5 data bits).
int BuildRawTermios(const LineSettings& settings, RawTermios& out);
// Applies the record to a tty (other special characters all 0); 0 or errno.
int ApplyRawTermios(int fd, const RawTermios& raw);
// Reads a tty's record; 0 or errno.
int ReadRawTermios(int fd, RawTermios& raw);

// A tty's whole settings (every flag, special character, line discipline and speed), kept
// while the port is open so that the close can give the device back as it was found.
struct SavedTermios {
    alignas(8) unsigned char record[64] = {};
};
// Neither waits; 0 or errno, the device's settings unchanged on a failure.
int SaveTermios(int fd, SavedTermios& saved);
int RestoreTermios(int fd, const SavedTermios& saved);
