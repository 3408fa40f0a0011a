// SPDX-License-Identifier: GPL-3.0-or-later
// Board::Stream: paced sending in 10 ms slices.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

// Sends by the clock: each pass works out how many bytes should have gone by now, sends the
// missing ones through WriteSome, then collects input.
template <typename Source>
void Board::Stream(Source source, uint64_t total, double bytesPerSecond,
                   const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    uint64_t index = 0;
    std::vector<char> slice;
    while (index < total && !stop) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Counted from the start, so late wake-ups do not add up: at 11520 bytes a second, 115 are
        // due after 10 ms and 1152 after 100 ms.
        uint64_t due = uint64_t(elapsed * bytesPerSecond);
        if (due > total)
            due = total;
        slice.clear();
        for (; index < due; ++index)
            slice.push_back(char(source(index)));
        if (!slice.empty())
            WriteSome(slice.data(), slice.size());
        Receive(1 << 16, 0); // keep what the program sends
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
