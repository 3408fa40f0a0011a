// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a temporary executable folder, driven pass by pass by the test.
#pragma once

#include "BoxRecorder.h"
#include "Main.h"
#include "TestFolder.h"

#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <memory>

struct TestWindow {
    BoxRecorder unexpectedBoxes; // closes any box the test did not wait for
    TestFolder folder;
    std::unique_ptr<TfrmMain> window;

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
        window = std::make_unique<TfrmMain>(WindowOptions{folder.path(), passesRunThemselves});
    }
    // Destroys the window as the application does at exit (writing the configuration).
    void destroy() { window.reset(); }
    QByteArray configText() const {
        QFile file(folder.config());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TfrmMain* operator->() const { return window.get(); }
    TfrmMain& operator*() const { return *window; }
};

// One pass as a test drives it: the window's events for a pause, then the session's pass, which
// reads the line itself while no reader runs.
inline void ReceivePass(TfrmMain& window) {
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
