// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real window, its session running by itself, from timers, step by step, as a user
// would.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

struct WindowUnderTest;

class Scenario : public QObject {
  public:
    // A step runs every few milliseconds until it returns true.
    using Step = std::function<bool()>;
    void then(const QString& name, Step step, int timeoutMs = 5000);
    // Runs the window's session and the event loop until every step is done (or one timed
    // out), then closes the window.
    void run(const WindowUnderTest& window);
    QStringList failures;

  private:
    struct Entry {
        QString name;
        Step step;
        int timeoutMs;
    };
    QList<Entry> steps;
};
