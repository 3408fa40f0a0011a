// The millisecond clock over CLOCK_MONOTONIC, with a seam for tests.
#include "MsTime.h"

#include <ctime>
#include <utility>

namespace {
std::function<uint32_t()>& testClock() {
    static std::function<uint32_t()> clock;
    return clock;
}
} // namespace

uint32_t GetMsTime() {
    if (const auto& clock = testClock())
        return clock();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void SetMsClockForTesting(std::function<uint32_t()> clock) {
    testClock() = std::move(clock);
}
