// SPDX-License-Identifier: GPL-3.0-or-later
// UartFeed: non-blocking writes every millisecond; what EAGAIN refuses is dropped.
#include "UartFeed.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

UartFeed::UartFeed(int masterFd, QByteArray sending, int bytesPerSecond)
    : fd(dup(masterFd)), bytes(std::move(sending)) {
    thread = std::thread([this, bytesPerSecond] { run(bytesPerSecond); });
}

UartFeed::~UartFeed() {
    thread.join();
    close(fd);
}

void UartFeed::run(int bytesPerSecond) {
    using Clock = std::chrono::steady_clock;
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK); // shared with the pair's master until the end
    const auto start = Clock::now();
    qsizetype position = 0;
    while (position < bytes.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const qsizetype due =
            std::min<qsizetype>(bytes.size(), qsizetype(seconds * bytesPerSecond));
        while (position < due) {
            const ssize_t n = write(fd, bytes.constData() + position, size_t(due - position));
            if (n > 0) {
                wentOut.append(bytes.constData() + position, n);
                takenCount += n;
                position += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // The queue is full: a UART's next bytes fall on the floor.
                lostCount += due - position;
                position = due;
            }
        }
    }
    fcntl(fd, F_SETFL, flags);
    finished.store(true);
}
