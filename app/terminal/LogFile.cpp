// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's writer thread: woken once a second (or to stop), appends what waits.
#include "LogFile.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace {
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

LogFile::LogFile(QString path) : path(std::move(path)) {}

LogFile::~LogFile() {
    Stop();
}

bool LogFile::Start(QString& reason) {
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK a FIFO nobody reads would hold the window in open(); so it fails at
    // once (ENXIO) instead. A regular file does not notice the flag.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    ::close(fd);
    writer = std::thread([this] {
        pthread_setname_np(pthread_self(), kWriterThreadName); // for top, and the bench
        // A FIFO whose reader went away fails the write (EPIPE, a failed log) instead of
        // ending the program: the signal stays blocked, and pending, in this thread alone.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        Run();
    });
    return true;
}

void LogFile::Append(const QByteArray& bytes) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (failure.isEmpty() && !stopping)
        waiting += bytes;
}

void LogFile::Kick() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        kicked = true;
    }
    wake.notify_one();
}

void LogFile::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (writer.joinable())
        writer.join();
}

QString LogFile::Failure() {
    const std::lock_guard<std::mutex> lock(mutex);
    return failure;
}

void LogFile::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // The window kicks once a second while the log runs: no wake-up of its own at rest.
        wake.wait(lock, [this] { return stopping || kicked; });
        kicked = false;
        const QByteArray bytes = std::exchange(waiting, QByteArray());
        const bool last = stopping;
        if (!bytes.isEmpty()) {
            lock.unlock();
            QString reason;
            const bool written = WriteOut(bytes, reason);
            lock.lock();
            if (!written) {
                failure = reason;
                waiting.clear();
                return;
            }
        }
        if (last)
            return;
    }
}

bool LogFile::WriteOut(const QByteArray& bytes, QString& reason) const {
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
