// SPDX-License-Identifier: GPL-3.0-or-later
// LatestPass: the pass under way, and the newest one waiting for it.
#include "LatestPass.h"

#include "WindowThreadCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <utility>

// Runs one work at a time on the thread pool; a newer one replaces the one waiting, which launches
// after the finished work's follow-up.
void LatestPass::Start(Work work) {
    if (running) {
        waiting = std::move(work);
        return;
    }
    Launch(std::move(work));
}

void LatestPass::Launch(Work work) {
    running = true;
    QPointer<LatestPass> self(this);
    QThreadPool::globalInstance()->start([self, work = std::move(work)] {
        std::function<void()> then = work();
        CallOnWindowThread([self, then = std::move(then)] {
            if (!self)
                return;
            // Cleared first, so that a Start inside then() launches at once.
            self->running = false;
            if (then)
                then();
            // then() may have destroyed this object, or started a pass whose own end launches the
            // waiting work.
            if (self && self->waiting && !self->running) {
                Work next = std::move(*self->waiting);
                self->waiting.reset();
                self->Launch(std::move(next));
            }
        });
    });
}
