// SPDX-License-Identifier: GPL-3.0-or-later
// The program's millisecond clock: 64-bit monotonic milliseconds, replaceable in tests.
#pragma once

#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary origin. 64 bits never wrap in practice, so pacing and the
// 100 ms line pause compare correctly at any uptime.
uint64_t GetMsTime();

// True once `now` has reached `readyAt`.
inline bool MsTimeReached(uint64_t now, uint64_t readyAt) {
    return now >= readyAt;
}

// The system's monotonic clock in the same milliseconds, never the test's: the port's reader
// thread stamps each read with it, while tests move the window thread's clock by hand.
uint64_t MonotonicMsTime();

// Tests install their own clock; an empty function restores the system clock.
void SetMsClockForTesting(std::function<uint64_t()> clock);
