// SPDX-License-Identifier: GPL-3.0-or-later
// The millisecond clock over CLOCK_MONOTONIC, with a seam for tests.
#include "MsTime.h"

#include <ctime>
#include <utility>

namespace {
std::function<uint64_t()>& testClock() {
    static std::function<uint64_t()> clock;
    return clock;
}
} // namespace

uint64_t GetMsTime() {
    if (const auto& clock = testClock())
        return clock();
    return MonotonicMsTime();
}

uint64_t MonotonicMsTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void SetMsClockForTesting(std::function<uint64_t()> clock) {
    testClock() = std::move(clock);
}
