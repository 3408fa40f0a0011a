// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a temporary executable folder, driven pass by pass by the test.
#pragma once

#include "BoxRecorder.h"
#include "Main.h"
#include "TestFolder.h"
#include "WindowUnderTest.h"

#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <memory>

struct TestWindow {
    BoxRecorder unexpectedBoxes; // closes any box the test did not wait for
    TestFolder folder;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<WindowUnderTest> seen; // the window's controls, found by their names

    // `config` becomes the folder's Pellum.cfg before the window starts; null: no file.
    explicit TestWindow(const QByteArray& config = QByteArray(), bool passesRunThemselves = false) {
        if (!config.isNull()) {
            QFile file(folder.config());
            file.open(QIODevice::WriteOnly);
            file.write(config);
        }
        start(passesRunThemselves);
    }
    void start(bool passesRunThemselves = false) {
        seen.reset();
        window = std::make_unique<TfrmMain>(WindowOptions{folder.path(), passesRunThemselves});
        seen = std::make_unique<WindowUnderTest>(*window);
    }
    // Destroys the window as the application does at exit (writing the configuration).
    void destroy() {
        seen.reset();
        window.reset();
    }
    QByteArray configText() const {
        QFile file(folder.config());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    WindowUnderTest* operator->() const { return seen.get(); }
    WindowUnderTest& operator*() const { return *seen; }
};

// One pass as a test drives it: the window's events for a pause, then the session's pass, which
// reads the line itself while no reader runs.
inline void ReceivePass(const WindowUnderTest& window) {
    QTest::qWait(int(PortSession::kPause.count()));
    window.Session().Pass();
}

// The window's session running by itself, and the application's loop as main runs it, until the
// window is closed and its session has ended.
inline void RunUntilClosed(TfrmMain& window) {
    QEventLoop loop;
    QObject::connect(&window, &TfrmMain::SessionEnded, &loop, &QEventLoop::quit);
    window.Session().Run();
    if (!window.Session().Ended())
        loop.exec();
}
inline void RunUntilClosed(const WindowUnderTest& window) {
    RunUntilClosed(window.window);
}
