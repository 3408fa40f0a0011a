// SPDX-License-Identifier: GPL-3.0-or-later
// A board's UART on a pseudo-terminal: bytes go out at a steady rate from a thread of their
// own, and what the line's queue refuses is lost, as a UART without flow control loses it.
#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

class UartFeed {
  public:
    // Starts sending `bytes` to the program at `bytesPerSecond` through the pair's master.
    UartFeed(int masterFd, QByteArray bytes, int bytesPerSecond);
    // Waits for the feed to end.
    ~UartFeed();
    UartFeed(const UartFeed&) = delete;
    UartFeed& operator=(const UartFeed&) = delete;

    bool done() const { return finished.load(); }
    // Bytes the line took, and bytes lost because its queue was full.
    qsizetype taken() const { return takenCount.load(); }
    qsizetype lost() const { return lostCount.load(); }
    // The bytes that went out, in order (only once done).
    const QByteArray& sent() const { return wentOut; }

  private:
    void run(int bytesPerSecond);

    int fd;
    QByteArray bytes;
    QByteArray wentOut;
    std::atomic<qsizetype> takenCount{0};
    std::atomic<qsizetype> lostCount{0};
    std::atomic<bool> finished{false};
    std::thread thread;
};
