// SPDX-License-Identifier: GPL-3.0-or-later
// CallOnWindowThread: a locked list of work, and a waker made on the window's thread that empties
// it.
#include "WindowThreadCall.h"

#include <QCoreApplication>
#include <QObject>
#include <mutex>
#include <vector>

namespace {
std::mutex waitingLock;
std::vector<std::function<void()>>& waiting() {
    static auto* list = new std::vector<std::function<void()>>; // a pool thread may outlive main
    return *list;
}

void RunWaiting() {
    std::vector<std::function<void()>> now;
    {
        const std::lock_guard lock(waitingLock);
        now.swap(waiting());
    }
    for (std::function<void()>& work : now)
        work();
}

// Made by the application's constructor, so it lives on the window's thread. A pool thread
// wakes it by name: Qt then builds the queued call itself, and nothing written by the pool
// thread travels through Qt's queue, where a race detector cannot follow it.
class WindowThreadWaker : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~WindowThreadWaker() override;
    Q_INVOKABLE void Wake() { RunWaiting(); }
};

WindowThreadWaker* waker = nullptr; // guarded by waitingLock

WindowThreadWaker::~WindowThreadWaker() {
    const std::lock_guard lock(waitingLock);
    if (waker == this)
        waker = nullptr;
}

void MakeWaker() {
    auto* made = new WindowThreadWaker(QCoreApplication::instance());
    const std::lock_guard lock(waitingLock);
    waker = made;
    if (!waiting().empty()) // handed before there was an application
        QMetaObject::invokeMethod(waker, "Wake", Qt::QueuedConnection);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(MakeWaker)

void CallOnWindowThread(std::function<void()> work) {
    const std::lock_guard lock(waitingLock);
    const bool wakeNeeded = waiting().empty(); // else a wake is already on its way
    waiting().push_back(std::move(work));
    if (wakeNeeded && waker)
        QMetaObject::invokeMethod(waker, "Wake", Qt::QueuedConnection);
}

#include "WindowThreadCall.moc"
