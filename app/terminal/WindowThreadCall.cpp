// SPDX-License-Identifier: GPL-3.0-or-later
// CallOnWindowThread: a locked list of work, and a call without captures that empties it.
#include "WindowThreadCall.h"

#include <QCoreApplication>
#include <mutex>
#include <vector>

namespace {
std::mutex waitingLock;
std::vector<std::function<void()>>& waiting() {
    static auto* list = new std::vector<std::function<void()>>; // a pool thread may outlive main
    return *list;
}

void runWaiting() {
    std::vector<std::function<void()>> now;
    {
        const std::lock_guard lock(waitingLock);
        now.swap(waiting());
    }
    for (std::function<void()>& work : now)
        work();
}
} // namespace

void CallOnWindowThread(std::function<void()> work) {
    {
        const std::lock_guard lock(waitingLock);
        waiting().push_back(std::move(work));
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &runWaiting, Qt::QueuedConnection);
}
