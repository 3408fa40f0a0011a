// SPDX-License-Identifier: GPL-3.0-or-later
// The thin POSIX layer under the port object: one function for each operation it needs.
// Every failing call records its errno with SetLastSystemFailure and returns false or -1.
// None of them waits: the descriptor stays non-blocking for as long as it is open.
#pragma once

#include "ControlLines.h"
#include "TermiosSettings.h"

#include <cstdint>
#include <string>

namespace SerialDevice {
// Opens an existing device read/write, non-blocking, for this process alone: flock and
// TIOCEXCL, so that a second open fails with EBUSY (also for root). Returns the fd, or -1
// with nothing left open or locked.
int OpenExclusive(const std::string& path);
// Raw mode with the given line settings, all time-outs zero, DTR and RTS raised. On a
// failure the settings may be half applied; the caller closes the device.
bool Configure(int fd, const LineSettings& settings);
// Discards both of the kernel's queues.
bool Purge(int fd);
// Bytes waiting in the input queue. One ioctl: a pass without a reader asks at every pass.
bool InputQueueCount(int fd, uint32_t& inQueue);
// Bytes the kernel still holds for output.
bool OutputQueueCount(int fd, uint32_t& outQueue);
// Reads up to `count` bytes that are already waiting; `bytesRead` says how many came.
bool ReadWaiting(int fd, uint8_t* buffer, uint32_t count, uint32_t& bytesRead);
// Clears the exclusive flag that OpenExclusive set, then closes the device. The descriptor
// is gone afterwards whatever the result.
bool CloseExclusive(int fd);
// Raises or drops DTR or RTS at once; never waits. A device without modem lines (a
// pseudo-terminal) has none to change: that is no failure. On failure the line is unchanged.
bool SetModemLine(int fd, ControlLine line, bool raised);
// Starts or ends a break (the line held at space) at once; the caller times it, so the call
// never waits. A device without a break leaves the line as it is.
bool SetBreak(int fd, bool on);
} // namespace SerialDevice
