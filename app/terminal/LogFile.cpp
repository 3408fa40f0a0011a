// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's writer thread: wakes once a second (or to stop) and appends what waits.
#include "LogFile.h"

#include <QFile>
#include <cerrno>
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
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    ::close(fd);
    writer = std::thread([this] {
        pthread_setname_np(pthread_self(), kWriterThreadName); // for top, and the bench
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
        wake.wait_for(lock, std::chrono::milliseconds(kFlushIntervalMs),
                      [this] { return stopping || kicked; });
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
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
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
