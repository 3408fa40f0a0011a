// SPDX-License-Identifier: GPL-3.0-or-later
// tarvex-bench: measures the program's speed and size; see docs/performance.md.
#include "Benchmarks.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "Main.h"

// Runs one benchmark per process, picked by the first argument, with the application object set up
// beforehand for all of them. A mode that takes arguments also checks their number, so a wrong
// count falls through the whole chain to the usage text. The exit code is 0 after a finished run,
// 1 when the receive run lost data, and 2 when nothing matched.
int main(int argc, char* argv[]) {
    // Must come before the QApplication, which picks its event dispatcher as it is constructed.
    qputenv("QT_NO_GLIB", "1"); // as the program runs
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvex");
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "receive" && (argc == 5 || argc == 6)) {
        const bool probeClicks = argc == 6 && std::strcmp(argv[5], "clicks") == 0;
        const bool network = argc == 6 && std::strcmp(argv[5], "network") == 0;
        const bool textLog = argc == 6 && std::strcmp(argv[5], "log") == 0;
        const bool held = argc == 6 && std::strcmp(argv[5], "held") == 0;
        // Any fourth word other than "text" means hex, and a number that atoi cannot parse becomes
        // 0.
        return ReceiveBench(std::atoi(argv[2]), std::atoi(argv[3]),
                            std::strcmp(argv[4], "text") == 0, probeClicks, network, textLog, held)
                   ? 0
                   : 1;
    }
    if (what == "idle-clicks" && argc == 3) {
        IdleClickBench(std::atoi(argv[2]));
        return 0;
    }
    if (what == "idle-wakes" && argc == 3) {
        IdleWakeBench(std::atoi(argv[2]));
        return 0;
    }
    if (what == "stall-clicks" && argc == 4) {
        StallClickBench(std::atoi(argv[2]), std::strcmp(argv[3], "network") == 0);
        return 0;
    }
    if (what == "display") {
        DisplayCostBench();
        return 0;
    }
    if (what == "memory") {
        MemoryBench();
        return 0;
    }
    if (what == "latency") {
        SendLatencyBench();
        return 0;
    }
    if (what == "key-latency") {
        KeyLatencyBench();
        return 0;
    }
    if (what == "show-latency") {
        ShowLatencyBench();
        return 0;
    }
    if (what == "startup") {
        // Exits as soon as the window is on the screen: the process's run time is the start-up.
        QTemporaryDir folder;
        // Declared after the folder, so the window is destroyed first and its directory outlives
        // it.
        TfrmMain window(WindowOptions{folder.path(), false});
        window.show();
        // Queued rather than called directly, because a quit before exec() has no effect and the
        // loop would then keep running.
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
        return 0;
    }
    std::fprintf(stderr,
                 "usage: tarvex-bench receive BAUD SECONDS hex|text [clicks|network|log|held] | "
                 "idle-clicks SECONDS | idle-wakes SECONDS | stall-clicks SECONDS board|network | "
                 "display | memory | "
                 "latency | key-latency | show-latency | startup\n");
    return 2;
}
