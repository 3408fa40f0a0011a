// SPDX-License-Identifier: GPL-3.0-or-later
// A millisecond clock the test moves by hand, installed for the object's lifetime.
#pragma once

#include "MsTime.h"

struct FakeClock {
    uint64_t now;
    explicit FakeClock(uint64_t start = 1000) : now(start) {
        SetMsClockForTesting([this] { return now; });
    }
    ~FakeClock() { SetMsClockForTesting({}); }
};
