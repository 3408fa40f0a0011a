// The program's millisecond clock: 32 bits, wrapping modulo 2^32, replaceable in tests.
#pragma once

#include <cstdint>
#include <functional>

uint32_t GetMsTime();

// True once `now` has reached `readyAt`, also across the wrap of the 32-bit clock
// (the two values are at most 2^31 ms apart, about 24 days).
inline bool MsTimeReached(uint32_t now, uint32_t readyAt) {
    return static_cast<int32_t>(now - readyAt) >= 0;
}

// Tests install their own clock; an empty function restores the system clock.
void SetMsClockForTesting(std::function<uint32_t()> clock);
