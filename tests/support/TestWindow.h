// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a temporary executable folder, driven pass by pass by the test.
#pragma once

#include "BoxRecorder.h"
#include "Main.h"
#include "TestFolder.h"

#include <QFile>
#include <memory>

struct TestWindow {
    BoxRecorder unexpectedBoxes; // closes any box the test did not wait for
    TestFolder folder;
    std::unique_ptr<TfrmMain> window;

    // `config` becomes the folder's Pellum.cfg before the window starts; null: no file.
    explicit TestWindow(const QByteArray& config = QByteArray(), bool startReceiveLoop = false) {
        if (!config.isNull()) {
            QFile file(folder.config());
            file.open(QIODevice::WriteOnly);
            file.write(config);
        }
        start(startReceiveLoop);
    }
    void start(bool startReceiveLoop = false) {
        window = std::make_unique<TfrmMain>(WindowOptions{folder.path(), startReceiveLoop});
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
