// SPDX-License-Identifier: GPL-3.0-or-later
// Send latency: from the Send click to the last byte of an 8-byte command readable at the board.
#include "Benchmarks.h"

#include "BenchWindow.h"
#include "UpperCaseLineEdit.h"

#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

// Measures how long one command takes from the click on Send until its last byte has been received
// at the board. A timer on the window's thread stamps the time and clicks, while a second thread
// receives for the board and turns each further 8 bytes into one latency. The two share the click
// time, so only one command may be under way at a time. Closing the window ends the run, and the
// sorted latencies give median and maximum.
void SendLatencyBench() {
    using Clock = std::chrono::steady_clock;
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    w.edtCmd->setText("59 48 01 FE 02 00 FF FF");
    const int rounds = 100;
    std::atomic<int64_t> clickedAt{0};
    std::vector<double> latencies;
    std::atomic<bool> stop{false};
    std::thread boardThread([&] {
        size_t seen = 0;
        while (!stop && latencies.size() < size_t(rounds)) {
            bench.board.Receive(64, 20);
            if (bench.board.received.size() >= seen + 8) {
                seen += 8;
                const int64_t now = Clock::now().time_since_epoch().count();
                latencies.push_back(double(now - clickedAt) / 1e6);
            }
        }
    });
    int sent = 0;
    QTimer::singleShot(0, &w.window, [&] { w.cmdCom->click(); });
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, &w.window, [&] {
        if (sent == rounds) {
            w.close();
            return;
        }
        // Holds the next click until everything sent so far has arrived: after 3 sends, 24 bytes.
        // An earlier click would overwrite the time the board thread still has to subtract.
        if (!w.btnSend->isEnabled() || bench.board.received.size() < size_t(sent) * 8)
            return;
        clickedAt = Clock::now().time_since_epoch().count();
        w.btnSend->click();
        ++sent;
    });
    clicker.start(20);
    RunUntilClosed(w);
    stop = true;
    boardThread.join();
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::printf("send latency: nothing arrived\n");
        return;
    }
    std::printf("send latency: 8 bytes at 115200 baud, %zu sends: median %.3f ms, max %.3f ms\n",
                latencies.size(), latencies[latencies.size() / 2], latencies.back());
}
