// SPDX-License-Identifier: GPL-3.0-or-later
// Runs scenario steps from a timer while the window's session runs by itself.
#include "Scenario.h"

#include "TestWindow.h"

void Scenario::then(const QString& name, Step step, int timeoutMs) {
    steps.append({name, std::move(step), timeoutMs});
}

void Scenario::run(const WindowUnderTest& window) {
    int current = 0;
    bool busy = false; // a step that opens a box is re-entered from the box's own loop
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window.window, [&] {
        if (busy || current >= steps.size())
            return;
        busy = true;
        const bool done = steps[current].step();
        busy = false;
        if (!done && clock.elapsed() > steps[current].timeoutMs) {
            failures << "timed out: " + steps[current].name;
            current = int(steps.size());
        } else if (done) {
            ++current;
            clock.restart();
        }
        if (current >= steps.size())
            window.close();
    });
    timer.start(10);
    RunUntilClosed(window);
}
