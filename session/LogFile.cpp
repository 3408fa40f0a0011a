// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's writer thread: woken once a second (or to stop), appends what waits.
#include "LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace {
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Appends to the file, which must still be there: opened for each write, so that a file or
// folder that went away is noticed, not written into a file nobody can find.
bool writeOut(const QString& path, const QByteArray& bytes, QString& reason) {
    const QByteArray name = QFile::encodeName(path);
    // A FIFO whose reader went away fails here (ENXIO) instead of waiting for the next one;
    // the writes themselves may wait (this thread is the one that waits for the disk).
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = systemReason(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        data += n;
        left -= n;
    }
    if (::close(fd) != 0) {
        reason = systemReason(errno);
        return false;
    }
    return true;
}
} // namespace

namespace {
// The files of writers left to finish alone (see Stop), until each has ended. Never destroyed:
// such a writer may still end while the program exits.
std::mutex finishingLock;
QStringList& finishingFiles() {
    static auto* files = new QStringList;
    return *files;
}
} // namespace

struct LogFile::Shared {
    QString path;
    std::mutex mutex;
    std::condition_variable wake;  // the writer: something to do
    std::condition_variable ended; // Start and Stop: the file is made, or the writer done
    qsizetype waitingLimit = 0;
    QByteArray waiting;   // guarded by mutex, as everything below
    uint64_t dropped = 0; // appends past waitingLimit, counted
    bool stopping = false;
    bool kicked = false;
    bool created = false; // the file is there, empty
    bool done = false;
    QString failure;
    std::function<void(const QString&)> lateFailure; // set once Stop stopped waiting
    bool detached = false;                           // the same: in finishingFiles until done

    // Makes the file (empty), or empties the one there. Without O_NONBLOCK a FIFO nobody
    // reads would wait in open(); it fails at once (ENXIO) instead. A regular file does not
    // notice the flag.
    bool Create() {
        const QByteArray name = QFile::encodeName(path);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        const std::lock_guard<std::mutex> lock(mutex);
        if (fd < 0) {
            failure = systemReason(error);
            waiting.clear();
            done = true;
        } else {
            created = true;
        }
        ended.notify_all();
        return fd >= 0;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The window kicks once a second while the log runs: no wake-up of its own.
            wake.wait(lock, [this] { return stopping || kicked; });
            kicked = false;
            const QByteArray bytes = std::exchange(waiting, QByteArray());
            const bool last = stopping;
            if (!bytes.isEmpty()) {
                lock.unlock();
                QString reason;
                const bool written = writeOut(path, bytes, reason);
                lock.lock();
                if (!written) {
                    failure = reason;
                    waiting.clear();
                    break;
                }
            }
            if (last)
                break;
        }
        done = true;
        ended.notify_all();
        if (detached) {
            const std::lock_guard list(finishingLock);
            finishingFiles().removeOne(path);
        }
        if (lateFailure && !failure.isEmpty()) {
            const auto tell = std::exchange(lateFailure, {});
            const QString reason = failure;
            lock.unlock();
            tell(reason);
        }
    }
};

LogFile::LogFile(QString path, qsizetype waitingLimit)
    : path(std::move(path)), shared(std::make_shared<Shared>()) {
    shared->path = this->path;
    shared->waitingLimit = waitingLimit;
}

LogFile::~LogFile() {
    Stop();
}

bool LogFile::Start(QString& reason, std::chrono::milliseconds bound) {
    writer = std::thread([state = shared] {
        pthread_setname_np(pthread_self(), kWriterThreadName); // for top, and the bench
        // A FIFO whose reader went away fails the write (EPIPE, a failed log) instead of
        // ending the program: the signal stays blocked, and pending, in this thread alone.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        if (state->Create())
            state->Run();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    const auto answered = [this] { return shared->created || shared->done; };
    if (bound == std::chrono::milliseconds::max())
        shared->ended.wait(lock, answered);
    else if (!shared->ended.wait_for(lock, bound, answered))
        return true; // a folder that hangs: the log runs, and a failure comes as a failed write
    if (shared->created)
        return true;
    reason = shared->failure;
    lock.unlock();
    // The writer said it failed and ends right after: this join does not wait on the disk.
    writer.join();
    return false;
}

void LogFile::Append(const QByteArray& bytes) {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->failure.isEmpty() || shared->stopping)
        return;
    if (shared->waiting.size() + bytes.size() > shared->waitingLimit)
        shared->dropped += uint64_t(bytes.size());
    else
        shared->waiting += bytes;
}

uint64_t LogFile::Dropped() {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->dropped;
}

void LogFile::Kick() {
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->kicked = true;
    }
    shared->wake.notify_one();
}

bool LogFile::Stop(std::chrono::milliseconds bound,
                   std::function<void(const QString&)> lateFailure) {
    if (!writer.joinable())
        return true;
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->stopping = true;
    shared->wake.notify_one();
    const bool inTime = bound == std::chrono::milliseconds::max()
                            ? (shared->ended.wait(lock, [this] { return shared->done; }), true)
                            : shared->ended.wait_for(lock, bound, [this] { return shared->done; });
    if (!inTime) {
        shared->lateFailure = std::move(lateFailure);
        shared->detached = true;
        const std::lock_guard list(finishingLock);
        finishingFiles().append(path);
    }
    lock.unlock();
    if (inTime)
        writer.join();
    else
        writer.detach(); // it holds what it needs; it ends when its write returns
    return inTime;
}

bool LogFile::StillWritten(const QString& path) {
    const std::lock_guard list(finishingLock);
    for (const QString& file : finishingFiles())
        if (QFileInfo(file) == QFileInfo(path))
            return true;
    return false;
}

QString LogFile::Failure() {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->failure;
}
