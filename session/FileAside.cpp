// SPDX-License-Identifier: GPL-3.0-or-later
// SaveFileAside: QSaveFile on a detached thread, the outcome handed over under a lock.
#include "FileAside.h"

#include <QSaveFile>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// The writes still going, for the program's end.
struct Writes {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool finishing = false; // the program ends: late failures are gathered, not told
    std::vector<std::pair<QString, QString>> failed;
};
Writes& writes() {
    static Writes* all = new Writes; // never destroyed: a detached writer may outlive main
    return *all;
}

struct Outcome {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    QString failure;
    bool callerGone = false; // the caller stopped waiting: a failure goes to `late`
    std::function<void(const QString&)> late;
};
} // namespace

std::optional<QString> SaveFileAside(const QString& path, std::function<QByteArray()> contents,
                                     std::chrono::milliseconds bound,
                                     std::function<void(const QString&)> lateFailure) {
    auto outcome = std::make_shared<Outcome>();
    outcome->late = std::move(lateFailure);
    {
        const std::lock_guard lock(writes().mutex);
        ++writes().running;
    }
    std::thread([outcome, path, contents = std::move(contents)] {
        const QByteArray bytes = contents();
        QSaveFile file(path);
        QString failure;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
            failure = file.errorString();
        std::unique_lock lock(outcome->mutex);
        outcome->done = true;
        outcome->failure = failure;
        outcome->ready.notify_all();
        std::function<void(const QString&)> late;
        if (outcome->callerGone && !failure.isEmpty())
            late = std::move(outcome->late);
        lock.unlock();
        Writes& all = writes();
        std::unique_lock allLock(all.mutex);
        if (late && all.finishing) {
            all.failed.emplace_back(path, failure);
            late = nullptr;
        }
        if (late) {
            allLock.unlock();
            late(failure);
            allLock.lock();
        }
        --all.running;
        all.ended.notify_all();
    }).detach(); // it holds what it needs; the program's end waits for it
    std::unique_lock lock(outcome->mutex);
    if (!outcome->ready.wait_for(lock, bound, [&] { return outcome->done; })) {
        outcome->callerGone = true;
        return std::nullopt;
    }
    return outcome->failure;
}

std::vector<std::pair<QString, QString>> FinishFilesAside() {
    Writes& all = writes();
    std::unique_lock lock(all.mutex);
    all.finishing = true;
    if (!all.ended.wait_for(lock, std::chrono::seconds(2), [&] { return all.running == 0; })) {
        fprintf(stderr, "tarvex: waiting for a file being saved\n");
        fflush(stderr);
        all.ended.wait(lock, [&] { return all.running == 0; });
    }
    all.finishing = false;
    return std::exchange(all.failed, {});
}
