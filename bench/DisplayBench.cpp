// SPDX-License-Identifier: GPL-3.0-or-later
// Flat display cost and memory: showing a chunk on an empty pane, on a nearly full pane and
// after a megabyte of data without a pause; resident memory at start and at capacity.
#include "Benchmarks.h"

#include "BenchWindow.h"
#include "ReceivePane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "MsTime.h"

namespace {
using Clock = std::chrono::steady_clock;

// Median microseconds to show one 256-byte chunk on the pane (not waiting for the next frame)
// and let the pane repaint.
double medianChunkMicros(WindowUnderTest& w, int samples, bool repaint = true) {
    uint8_t chunk[256];
    for (int i = 0; i < 256; ++i)
        chunk[i] = uint8_t(i);
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const auto start = Clock::now();
        w.Session().ShowReceived(chunk, 256);
        w.Pane().Flush();
        if (repaint)
            QApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + samples / 2, times.end());
    return times[size_t(samples / 2)];
}

// Mean microseconds to show one frame of 15,000 bytes, in 256-byte chunks, and repaint: the
// mean, so that the frames in which old lines leave count with their share; `longest` gets the
// longest frame. The window has had its events first, as the loop gives them at every frame.
double meanFrameMicros(WindowUnderTest& w, int samples, double* longest = nullptr) {
    QApplication::processEvents();
    uint8_t chunk[256];
    for (int i = 0; i < 256; ++i)
        chunk[i] = uint8_t(i);
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const auto start = Clock::now();
        for (int done = 0; done < 15000; done += 256)
            w.Session().ShowReceived(chunk, uint32_t(std::min(256, 15000 - done)));
        w.Pane().Flush();
        QApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    if (longest)
        *longest = *std::max_element(times.begin(), times.end());
    return std::accumulate(times.begin(), times.end(), 0.0) / double(samples);
}

// Continuous data (the clock never moves): every chunk continues the last line.
void feed(WindowUnderTest& w, uint64_t bytes) {
    uint8_t chunk[256] = {};
    for (uint64_t done = 0; done < bytes; done += 256) {
        w.Session().ShowReceived(chunk, 256);
        w.Pane().Flush();
    }
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
} // namespace

void DisplayCostBench() {
    SetMsClockForTesting([] { return 1000u; });
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    w.btnClear->click();
    const double empty = medianChunkMicros(w, 200);
    w.btnClear->click();
    QApplication::processEvents();
    std::printf("display: insert only %.0f us\n", medianChunkMicros(w, 200, false));
    QApplication::processEvents();

    w.btnClear->click();
    feed(w, 1 << 20); // a last "line" of 1 MB: one paragraph in a plain memo
    const double longLine = medianChunkMicros(w, 200);

    w.btnClear->click();
    const int nearlyFull = ReceivePane::kCapacityLines * 9 / 10;
    feed(w, uint64_t(nearlyFull) * 32);
    const double full = medianChunkMicros(w, 200);
    std::printf("display: one 256-byte chunk (hex, with repaint): empty pane %.0f us, "
                "1 MB continuous line %.0f us (ratio %.2f), pane at 90%% (%d lines) %.0f us "
                "(ratio %.2f)\n",
                empty, longLine, longLine / empty, int(w.mem->RowCount()), full, full / empty);

    // The same frame as hex rows with their text beside: 16 bytes a row instead of 32, and
    // each frame's last row taken back and completed by the next.
    w.btnClear->click();
    const double frameHex = meanFrameMicros(w, 200);
    w.menuHexWithText->trigger();
    w.btnClear->click();
    double longestRows = 0;
    const double frameRows = meanFrameMicros(w, 200, &longestRows);
    w.menuHexWithText->trigger();
    std::printf("display: one frame at 3,000,000 baud on an emptied pane, mean: hex %.0f us, "
                "hex with text beside %.0f us (ratio %.2f, longest %.0f us)\n",
                frameHex, frameRows, frameRows / frameHex, longestRows);

    // At capacity every frame makes the oldest lines leave: a whole frame of the fastest rate
    // (3,000,000 baud: 15,000 bytes in 50 ms) on an empty pane against a full one.
    w.btnClear->click();
    double longestEmpty = 0, longestFull = 0;
    // A block of the line store (2^20 characters) leaves every 70 frames: 200 frames see it.
    const double frameEmpty = meanFrameMicros(w, 200, &longestEmpty);
    feed(w, uint64_t(ReceivePane::kCapacityLines) * 32);
    const double frameFull = meanFrameMicros(w, 200, &longestFull);
    std::printf("display: one frame at 3,000,000 baud (15,000 bytes, hex), mean: empty pane "
                "%.0f us, full pane dropping its oldest lines (%d lines) %.0f us (ratio %.2f); "
                "longest frame %.0f us empty, %.0f us full\n",
                frameEmpty, int(w.mem->RowCount()), frameFull, frameFull / frameEmpty, longestEmpty,
                longestFull);

    // Reading back through the full pane: Page Up held from the end, and the scroll bar
    // dragged from the end to the top; each step repainted at once.
    w.mem->setFocus();
    QScrollBar* bar = w.mem->verticalScrollBar();
    auto repaintMicros = [&](auto step) {
        std::vector<double> times;
        for (int i = 0; i < 300; ++i) {
            const auto start = Clock::now();
            step(i);
            w.mem->viewport()->repaint();
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return std::pair{times[times.size() / 2], times.back()};
    };
    bar->setValue(bar->maximum());
    const auto paging = repaintMicros([&](int) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(w.mem, &press);
    });
    const int top = bar->maximum();
    const auto dragging =
        repaintMicros([&](int i) { bar->setSliderPosition(top - int(qint64(top) * i / 299)); });
    std::printf("display: reading back through %d lines, one step and its repaint: Page Up "
                "median %.0f us, longest %.0f us; scroll bar dragged to the top median %.0f us, "
                "longest %.0f us\n",
                int(w.mem->RowCount()), paging.first, paging.second, dragging.first,
                dragging.second);
    SetMsClockForTesting({});
}

void MemoryBench() {
    SetMsClockForTesting([] { return 1000u; });
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    QApplication::processEvents();
    const long atStart = residentKb();
    // A million text lines of 80 characters, as a board's console prints them.
    w.btnClear->click();
    w.checkAsc->setChecked(true);
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += QByteArray::number(i).rightJustified(8, '0') + ' ' + QByteArray(71, 'x') + '\n';
    for (int i = 0; i < ReceivePane::kCapacityLines / 100; ++i) {
        w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(lines.constData()),
                             uint32_t(lines.size()));
        w.Pane().Flush();
    }
    QApplication::processEvents();
    const long withText = residentKb();
    const int textLines = int(w.mem->RowCount()) - 1;
    w.btnClear->click();
    w.checkAsc->setChecked(false);
    feed(w, uint64_t(ReceivePane::kCapacityLines - 10) * 32);
    QApplication::processEvents();
    const long atCapacity = residentKb();
    std::printf("memory: resident %.1f MB at start, %.1f MB with the pane at capacity "
                "in hex (%d display lines of 96 characters), %.1f MB with %d text lines of 80\n",
                atStart / 1024.0, atCapacity / 1024.0, int(w.mem->RowCount()), withText / 1024.0,
                textLines);
    SetMsClockForTesting({});
}
