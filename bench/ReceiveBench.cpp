// SPDX-License-Identifier: GPL-3.0-or-later
// Receive without loss: the board streams a pattern for a while; every byte must be counted
// and shown in the pane.
#include "Benchmarks.h"

#include "BenchWindow.h"
#include "ClickProbe.h"
#include "LogFile.h"
#include "ModalBoxes.h"
#include "Pattern.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// The bytes the pane shows in hex mode, line breaks and blanks dropped.
std::string bytesFromHexPane(const QString& text) {
    std::string bytes;
    const QByteArray latin = text.toLatin1();
    int high = -1;
    for (char c : latin) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(char(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

double mainThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How many times this thread has gone to sleep: its wake-ups.
long mainThreadWaits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The CPU seconds of this process's thread of that name (0 when there is none).
double threadCpuSeconds(const char* name) {
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(task.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // After the name in parentheses: state, then fields 4 to 13; utime and stime follow.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
               double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

std::string withoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The pane clears itself when full: what it shows must be the end of what was sent.
bool isTailOf(const std::string& shown, const std::string& sent) {
    return !shown.empty() && sent.ends_with(shown);
}

} // namespace

bool ReceiveBench(int baud, int seconds, bool textMode, bool probeClicks, bool network,
                  bool textLog, bool held) {
    const double bytesPerSecond = baud / 10.0;
    const uint64_t total = uint64_t(bytesPerSecond * seconds);
    const PatternKind kind = textMode ? PatternKind::Lines : PatternKind::Binary;
    BenchWindow bench(baud, network);
    WindowUnderTest& w = *bench.seen;
    w.btnClear->click();
    w.checkAsc->setChecked(textMode);
    QTemporaryDir logFolder;
    if (textLog) {
        const QString path = logFolder.path() + QStringLiteral("/session.log");
        ModalBoxes::SetFileChooserForTesting(
            [path](const QString&, const QString&) { return path; });
        w.menuStartLog->trigger();
        ModalBoxes::SetFileChooserForTesting({});
    }

    std::atomic<bool> stop{false}, boardDone{false}, switchedOn{false};
    std::thread boardThread([&] {
        // Through a server the open ends with a purge there: the board starts once the
        // window is ON, or the purge would take what it sent first.
        while (network && !switchedOn && !stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (bench.board.WaitForOpen(5000, stop))
            bench.board.Stream([kind](uint64_t i) { return PatternByte(kind, i); }, total,
                               bytesPerSecond, stop);
        boardDone = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = mainThreadCpuSeconds();
    const long waitsBefore = mainThreadWaits();
    QTimer::singleShot(0, &w.window, [&] {
        w.cmdCom->click();
        switchedOn = true;
    });
    int settle = 0;
    // The reader's CPU is read once, as the bench ends (its thread ends with the loop); a
    // look at every watch would cost the window thread more than the reader itself.
    double readerCpu = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w.window, [&] {
        if (boardDone &&
            (uint64_t(w.Session().ReceivedCount()) >= bench.board.sent || ++settle > 8)) {
            readerCpu = threadCpuSeconds("tarvex-reader");
            w.close();
        }
    });
    watch.start(250);
    // Held: every 10 s the About box, and the log's file dialog, each open for 3 s; once a
    // minute (and once in a shorter run) the window's thread stops for 2 s, as under a
    // desktop that stalls.
    QTimer aboutEvery;
    QTimer stopEvery;
    ModalBoxes::Observer before;
    if (held) {
        before = ModalBoxes::SetObserver([](QMessageBox& box) {
            QTimer::singleShot(3000, &box, [&box] { box.done(QMessageBox::Ok); });
        });
        // None in the last 5 s: the bench ends once the board is done and all is shown.
        QObject::connect(&aboutEvery, &QTimer::timeout, &w.window, [&] {
            if (std::chrono::steady_clock::now() >= start + std::chrono::seconds(seconds - 5))
                return;
            w.About1->trigger();
            w.menuStartLog->trigger();
            QTimer::singleShot(3000, &w.window, [&w] {
                for (QFileDialog* dialog : w.findChildren<QFileDialog*>())
                    dialog->reject();
            });
        });
        aboutEvery.start(10000);
        // On the window's thread, 2 s, on purpose: the stall the reader must outlast.
        const auto stall = [] { std::this_thread::sleep_for(std::chrono::seconds(2)); };
        QObject::connect(&stopEvery, &QTimer::timeout, &w.window, stall);
        if (seconds > 60)
            stopEvery.start(60000);
        else
            QTimer::singleShot(seconds * 500 + 5000, &w.window, stall);
    }
    // How long the window's thread holds on at a time: from each wake-up of its event wait to
    // the next wait, the frames' take and paint included. The held run stops it on purpose.
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    std::chrono::steady_clock::time_point awakeAt = std::chrono::steady_clock::now();
    double longestHoldMs = 0;
    const QMetaObject::Connection awake =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &w.window,
                         [&] { awakeAt = std::chrono::steady_clock::now(); });
    const QMetaObject::Connection blocking =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &w.window, [&] {
            longestHoldMs = std::max(longestHoldMs, std::chrono::duration<double, std::milli>(
                                                        std::chrono::steady_clock::now() - awakeAt)
                                                        .count());
        });
    std::unique_ptr<ClickProbe> clicks;
    if (probeClicks)
        clicks = std::make_unique<ClickProbe>(w.checkEcc);
    RunUntilClosed(w);
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    if (clicks)
        clicks->stop();
    if (held)
        ModalBoxes::SetObserver(before);
    const double logCpu = textLog ? threadCpuSeconds(LogFile::kWriterThreadName) : 0;
    // The reader's thread is counted in: it ends with the loop, so its last reading is kept.
    const double cpu = mainThreadCpuSeconds() - cpuBefore + logCpu + readerCpu;
    const long windowWaits = mainThreadWaits() - waitsBefore;
    qint64 logBytes = 0;
    if (textLog) {
        w.menuStopLog->trigger();
        logBytes = QFileInfo(logFolder.path() + QStringLiteral("/session.log")).size();
    }
    stop = true;
    boardThread.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::string expected = PatternBytes(kind, bench.board.sent);
    const QString pane = w.mem->toPlainText();
    const bool paneMatches =
        textMode ? isTailOf(withoutLineBreaks(pane.toStdString()), withoutLineBreaks(expected))
                 : isTailOf(bytesFromHexPane(pane), expected);
    const bool lossless =
        bench.board.dropped == 0 && uint64_t(w.Session().ReceivedCount()) == total && paneMatches;
    std::printf(
        "receive %-4s %7d baud %3d s%s%s%s: sent %llu, dropped %llu, counted %d, pane %s "
        "(%.0f bytes/s over %.1f s, window and reader threads %.2f s CPU = %.2f s/MB) -> %s\n",
        textMode ? "text" : "hex", baud, seconds, network ? " via ser2net" : "",
        textLog ? " with a text log" : "",
        held ? " held (About and file dialog every 10 s for 3 s, 2 s stops)" : "",
        static_cast<unsigned long long>(bench.board.sent),
        static_cast<unsigned long long>(bench.board.dropped), w.Session().ReceivedCount(),
        paneMatches ? "matches" : "DIFFERS", double(w.Session().ReceivedCount()) / elapsed, elapsed,
        cpu, cpu / (double(w.Session().ReceivedCount()) / 1e6), lossless ? "no loss" : "LOSS");
    std::printf("   of which the reader thread %.2f s CPU\n", readerCpu);
    if (!held)
        std::printf(
            "   the window's thread held at most %.1f ms at a time (wake-up to its next wait)\n",
            longestHoldMs);
    std::printf("   the window's thread woke %.0f times a second\n", double(windowWaits) / elapsed);
    if (clicks)
        std::printf("   while receiving: %s\n", clicks->report().c_str());
    if (textLog)
        std::printf("   the log: %lld bytes, its writer thread %.2f s CPU\n",
                    static_cast<long long>(logBytes), logCpu);
    return lossless;
}

void IdleClickBench(int seconds) {
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    QTimer::singleShot(0, &w.window, [&] { w.cmdCom->click(); });
    QTimer::singleShot(seconds * 1000, &w.window, [&] { w.close(); });
    ClickProbe clicks(w.checkEcc);
    RunUntilClosed(w);
    clicks.stop();
    std::printf("idle, port ON, %d s: %s\n", seconds, clicks.report().c_str());
}
