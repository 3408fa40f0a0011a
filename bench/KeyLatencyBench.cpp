// SPDX-License-Identifier: GPL-3.0-or-later
// Key latency in the terminal view: from a key pressed in the pane to its byte readable at the
// board, beside the frame a received byte waits for at most.
#include "Benchmarks.h"

#include "BenchWindow.h"
#include "TerminalPane.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

// Measures key latency with two threads that share `pressedAt`. A timer on the window's thread
// stamps and sends one key at a time, while the board thread stamps each byte's arrival and stores
// the difference. The figures are sorted and printed after the window has closed and the board
// thread has been joined.
void KeyLatencyBench() {
    using Clock = std::chrono::steady_clock;
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    w.menuTerminalView->trigger();
    const int rounds = 200;
    std::atomic<int64_t> pressedAt{0};
    std::vector<double> latencies;
    std::atomic<bool> stop{false};
    std::thread boardThread([&] {
        size_t seen = 0;
        while (!stop && latencies.size() < size_t(rounds)) {
            bench.board.Receive(64, 20);
            while (bench.board.received.size() > seen) {
                ++seen;
                const int64_t now = Clock::now().time_since_epoch().count();
                // The clock's ticks are taken as nanoseconds: a difference of 2,500,000 becomes
                // 2.5 ms.
                latencies.push_back(double(now - pressedAt) / 1e6);
            }
        }
    });
    int pressed = 0;
    QTimer::singleShot(0, &w.window, [&] { w.cmdCom->click(); });
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, &w.window, [&] {
        if (pressed == rounds) {
            w.close();
            return;
        }
        // Holds the next key until the port is ON and the earlier bytes are in: after 3 keys, a
        // tick passes only once 3 bytes have arrived.
        if (w.cmdCom->text() != QStringLiteral("ON") ||
            bench.board.received.size() < size_t(pressed))
            return;
        // Stamped before sendEvent, which returns only after the pane has handled the key, so that
        // handling counts too.
        pressedAt = Clock::now().time_since_epoch().count();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(w.termMemo, &key);
        ++pressed;
    });
    presser.start(15);
    RunUntilClosed(w);
    // If fewer than 200 bytes arrived, only this flag ends the board thread's loop; without it the
    // join would never return.
    stop = true;
    boardThread.join();
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::printf("key latency: nothing arrived\n");
        return;
    }
    std::printf(
        "key latency: a key in the terminal view to its byte at the board, %zu keys: median "
        "%.3f ms, max %.3f ms (a frame: %d ms)\n",
        latencies.size(), latencies[latencies.size() / 2], latencies.back(),
        TerminalPane::kFrameIntervalMs);
}
