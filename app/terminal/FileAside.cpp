// SPDX-License-Identifier: GPL-3.0-or-later
// SaveFileAside: QSaveFile on a detached thread, the outcome handed over under a lock.
#include "FileAside.h"

#include <QSaveFile>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Saves a file on a worker thread while the caller waits for a bounded time. Both sides share one
// Outcome, and its mutex decides who reports a failure: the caller if `done` is set in time,
// otherwise the worker through `late`. Shared ownership keeps it alive after the caller has
// returned.
struct Outcome {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    QString failure;
    bool callerGone = false; // the caller stopped waiting: a failure goes to `late`
    std::function<void(const QString&)> late;
};
} // namespace

// Nullopt means still saving, an empty string saved, other text the error. `contents` and
// `lateFailure` run on the worker, possibly after this has returned, so what they capture must
// live that long.
std::optional<QString> SaveFileAside(const QString& path, std::function<QByteArray()> contents,
                                     std::chrono::milliseconds bound,
                                     std::function<void(const QString&)> lateFailure) {
    auto outcome = std::make_shared<Outcome>();
    outcome->late = std::move(lateFailure);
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
        if (outcome->callerGone && !failure.isEmpty() && outcome->late) {
            // Moved out so that the handler runs without the lock held.
            const auto late = std::move(outcome->late);
            lock.unlock();
            late(failure);
        }
    }).detach(); // it holds what it needs
    std::unique_lock lock(outcome->mutex);
    // The predicate is tested before waiting, so a save that finished first is not missed.
    if (!outcome->ready.wait_for(lock, bound, [&] { return outcome->done; })) {
        outcome->callerGone = true;
        return std::nullopt;
    }
    return outcome->failure;
}
