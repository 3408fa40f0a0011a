// SPDX-License-Identifier: GPL-3.0-or-later
// At rest with the port ON: how often the program's threads wake, and its CPU, beside a bare
// loop that sleeps 5 ms (what a polling loop costs at the least).
#include "Benchmarks.h"

#include "BenchWindow.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace {
// Context switches of each thread of this process, and its CPU seconds.
struct Usage {
    QMap<QString, long long> switches; // by thread id
    double cpu = 0;
};

Usage processUsage() {
    Usage usage;
    for (const QFileInfo& task :
         QDir("/proc/self/task").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(task.filePath() + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                usage.switches[task.fileName()] += line.split(':').value(1).trimmed().toLongLong();
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    usage.cpu = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
    return usage;
}

// Switches of the threads in `after` since `before` (a thread that ended meanwhile, as an idle
// pool thread does, takes its count with it and is left out).
long long switchesBetween(const Usage& before, const Usage& after) {
    long long total = 0;
    for (auto i = after.switches.cbegin(); i != after.switches.cend(); ++i)
        total += i.value() - before.switches.value(i.key(), 0);
    return total;
}

struct ThreadUsage {
    long long switches = 0;
    double cpu = 0;
};

ThreadUsage threadUsage() {
    rusage self{};
    getrusage(RUSAGE_THREAD, &self);
    return {self.ru_nvcsw + self.ru_nivcsw,
            double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6};
}
} // namespace

void IdleWakeBench(int seconds) {
    BenchWindow bench(115200);
    WindowUnderTest& w = *bench.seen;
    Usage before, after;
    QTimer::singleShot(0, &w.window, [&] { w.cmdCom->click(); });
    QTimer::singleShot(1000, &w.window, [&] { before = processUsage(); });
    QTimer::singleShot(1000 + seconds * 1000, &w.window, [&] {
        after = processUsage();
        w.close();
    });
    RunUntilClosed(w);
    // The bare loop, in the same run.
    ThreadUsage loop;
    std::thread bare([&] {
        const ThreadUsage start = threadUsage();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const ThreadUsage stop = threadUsage();
        loop = {stop.switches - start.switches, stop.cpu - start.cpu};
    });
    bare.join();
    // The measuring timer wakes the window once.
    const double wakes = double(switchesBetween(before, after)) / seconds;
    const double cpu = (after.cpu - before.cpu) / seconds * 100;
    const double loopWakes = double(loop.switches) / seconds;
    const double loopCpu = loop.cpu / seconds * 100;
    std::printf("idle, port ON, %d s: %.1f wake-ups/s, %.3f %% of a core; a bare 5 ms loop "
                "%.1f wake-ups/s, %.3f %%: %.2fx its CPU\n",
                seconds, wakes, cpu, loopWakes, loopCpu, loopCpu > 0 ? cpu / loopCpu : 0.0);
}
