// SPDX-License-Identifier: GPL-3.0-or-later
// Arrival to pixels: from a byte written at the board to the paint of the pane that shows it.
#include "Benchmarks.h"

#include "BenchWindow.h"
#include "ReceivePane.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Notes the first paint of the pane after which the newest byte's line is there.
class PaintProbe : public QObject {
  public:
    PaintProbe(WindowUnderTest& w, std::atomic<int>& written, std::atomic<int64_t>& writtenAt)
        : w(w), written(written), writtenAt(writtenAt) {
        w.mem->viewport()->installEventFilter(this);
    }
    std::vector<double> latencies;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const int newest = written;
        if (event->type() == QEvent::Paint && newest > shown && w.mem->RowCount() >= newest &&
            !w.mem->RowText(newest - 1).isEmpty()) {
            const int64_t now = Clock::now().time_since_epoch().count();
            latencies.push_back(double(now - writtenAt) / 1e6);
            shown = newest;
        }
        return false;
    }

  private:
    WindowUnderTest& w;
    std::atomic<int>& written;
    std::atomic<int64_t>& writtenAt;
    int shown = 0;
};
} // namespace

void ShowLatencyBench() {
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    const int rounds = 100;
    std::atomic<int> written{0};
    std::atomic<int64_t> writtenAt{0};
    std::atomic<bool> stop{false};
    PaintProbe probe(w, written, writtenAt);
    // The board's own thread (never the window's): it waits at most 10 s for the window to
    // open the port, then sends one byte at a time, 300 ms apart (each its own line, each
    // shown from a resting window): about 41 s at the longest. Its writes never wait: a window
    // that stops reading loses bytes at the full queue, as on a line, and shows fewer.
    std::thread boardThread([&] {
        if (!bench.board.WaitForOpen(10000, stop)) {
            stop = true; // a window that never opens the port: nothing shown
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < rounds && !stop; ++i) {
            writtenAt = Clock::now().time_since_epoch().count();
            written = i + 1;
            bench.board.Send(std::string(1, char('A' + i % 26)));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        stop = true;
    });
    QTimer::singleShot(0, &w.window, [&] {
        w.btnClear->click();
        w.cmdCom->click();
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &w.window, [&] {
        if (stop)
            w.close();
    });
    closer.start(50);
    RunUntilClosed(w);
    stop = true;
    boardThread.join();
    std::vector<double>& seen = probe.latencies;
    std::sort(seen.begin(), seen.end());
    if (seen.empty()) {
        std::printf("arrival to pixels: nothing shown\n");
        return;
    }
    std::printf("arrival to pixels: one byte at 115200 baud, hex, %zu of %d shown: median %.1f ms, "
                "max %.1f ms (the pane shows text at most %d ms after the frame before)\n",
                seen.size(), rounds, seen[seen.size() / 2], seen.back(),
                ReceivePane::kFlushIntervalMs);
}
