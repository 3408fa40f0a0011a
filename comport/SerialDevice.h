// SPDX-License-Identifier: GPL-3.0-or-later
// The thin POSIX layer under the port object: one function for each operation it needs.
// Every failing call records its errno with SetLastSystemError and returns false or -1.
#pragma once

#include "ControlLines.h"
#include "TermiosSettings.h"

#include <cstdint>
#include <string>

namespace SerialDevice {
// Opens an existing device read/write for this process alone: flock and TIOCEXCL,
// so that a second open fails with EBUSY (also for root). Returns the fd or -1.
int OpenExclusive(const std::string& path);
// Raw mode with the given line settings, all time-outs zero, DTR and RTS raised.
bool Configure(int fd, const LineSettings& settings);
// Discards both queues.
bool Purge(int fd);
// Bytes waiting in the input queue. One ioctl: the receive loop asks 200 times a second.
bool InputQueueCount(int fd, uint32_t& inQueue);
// Bytes still queued for output.
bool OutputQueueCount(int fd, uint32_t& outQueue);
// Reads `count` bytes that are already waiting.
bool ReadWaiting(int fd, uint8_t* buffer, uint32_t count, uint32_t& bytesRead);
// Writes all bytes, riding over short writes and signals.
bool WriteAll(int fd, const uint8_t* bytes, uint32_t count);
// Clears the exclusive flag that OpenExclusive set, then closes the device.
bool CloseExclusive(int fd);
// Raises or drops DTR or RTS at once; never waits. A device without modem lines (a
// pseudo-terminal) has none to change: that is no failure. On failure the line is unchanged.
bool SetModemLine(int fd, ControlLine line, bool raised);
// Starts or ends a break (the line held at space) at once; the caller times it, so the call
// never waits. A device without a break leaves the line as it is.
bool SetBreak(int fd, bool on);
// Closes any other descriptor.
bool CloseFd(int fd);
// The port's event object: an eventfd, created at open and closed at close.
int CreateEventFd();
} // namespace SerialDevice
