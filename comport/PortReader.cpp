// SPDX-License-Identifier: GPL-3.0-or-later
// PortReader: poll() on the port and a stop descriptor without a time-out, one chunk per read.
#include "PortReader.h"

#include "MsTime.h"
#include "PortTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// One read takes at most this much: what a 3,000,000 baud line brings in about 200 ms.
constexpr uint32_t kReadLimit = 65536;
// What a kept chunk costs beside its bytes (the chunk, its allocation, the queue's share):
// counted against the limit, so that many small reads cannot grow memory past it either.
constexpr size_t kChunkCost = 96;
// After a read, what else comes within a moment is gathered in the kernel and read in one go:
// a stream of short lines costs a wake-up per gather, not per line. The window shows a frame
// every 50 ms, so nothing shows later; a read's time moves by at most kGatherMs, within a USB
// adapter's own latency timer (16 ms). The moment is what brings kGatheredBytes at the rate
// the stream came so far: far below what the line's kernel buffer holds (a pseudo-terminal's
// 8 KB, a serial port's 64 KB). The first read after a pause (kRateWindowMs) is not followed
// by a gathering: its rate is not known yet.
constexpr int64_t kGatherMs = 20;
constexpr int64_t kGatheredBytes = 1024;
constexpr int64_t kRateWindowMs = 100;

int64_t wallClockMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
} // namespace

PortReader::PortReader(PortTransport& transport, std::mutex& transportLock,
                       std::function<void()> wake, size_t keptLimit,
                       std::shared_ptr<PortReadTap> tap)
    : transport(transport), transportLock(transportLock), wake(std::move(wake)),
      keptLimit(keptLimit), tap(std::move(tap)), stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (stopFd < 0) {
        // No way to stop a thread that waits: no thread, and the owner is told why.
        failure = SystemFailure{"eventfd", errno, {}, {}};
        waiting.store(true);
        return;
    }
    thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "tarvex-reader"); // for top, and the bench
        Run();
    });
}

PortReader::~PortReader() {
    Stop();
    if (stopFd >= 0)
        close(stopFd);
}

void PortReader::Stop() {
    if (!thread.joinable())
        return;
    stopping.store(true);
    Nudge();
    thread.join();
}

void PortReader::Nudge() {
    const uint64_t one = 1;
    // A full counter still wakes the poll: nothing to do when the write cannot add to it.
    [[maybe_unused]] const ssize_t written = write(stopFd, &one, sizeof one);
}

void PortReader::Run() {
    std::vector<uint8_t> buffer(kReadLimit);
    const int fd = transport.PollDescriptor();
    while (!stopping.load()) {
        // Everything that waits now, then the wait in the kernel.
        // A peer faster than this loop never leaves nothing to read: the stop is looked at
        // between reads too.
        size_t readNow = 0;
        while (!stopping.load()) {
            uint32_t inQueue = 0;
            uint32_t got = 0;
            bool ok;
            {
                const std::lock_guard lock(transportLock);
                ok = transport.InputQueueCount(inQueue);
                if (ok && inQueue > 0)
                    ok = transport.ReadWaiting(buffer.data(), std::min(inQueue, kReadLimit), got);
            }
            if (!ok)
                return End(LastSystemFailure());
            if (got == 0)
                break;
            Keep(buffer.data(), got);
            readNow += got;
        }
        if (readNow > 0) {
            Gather(readNow);
            continue; // what came meanwhile, and what a nudge asked to look at, is read first
        }
        pollfd waits[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return End(SystemFailure{"poll", errno, {}, {}});
        }
        if (waits[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = read(stopFd, &count, sizeof count);
        }
        // A line that hung up with nothing to count is read once more: the read reports it.
        if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(waits[0].revents & POLLIN)) {
            uint32_t got = 0;
            bool ok;
            {
                const std::lock_guard lock(transportLock);
                ok = transport.ReadWaiting(buffer.data(), 1, got);
            }
            if (!ok)
                return End(LastSystemFailure());
            if (got > 0)
                Keep(buffer.data(), got);
            else
                usleep(10000); // a hang-up that reads as nothing: look again, not in a spin
        }
    }
}

void PortReader::Gather(size_t readNow) {
    using std::chrono::microseconds;
    const auto now = std::chrono::steady_clock::now();
    const auto since = std::chrono::duration_cast<microseconds>(now - lastGatherStart);
    lastGatherStart = now;
    if (since > std::chrono::milliseconds(kRateWindowMs))
        return;
    // kGatheredBytes at the rate of readNow bytes in `since`.
    const int64_t waitUs =
        std::min<int64_t>(kGatherMs * 1000, kGatheredBytes * since.count() / int64_t(readNow));
    if (waitUs < 1000)
        return;
    // Only the stop descriptor: a stop or a nudge ends the gathering at once.
    pollfd stop = {stopFd, POLLIN, 0};
    if (poll(&stop, 1, int(waitUs / 1000)) > 0 && (stop.revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = read(stopFd, &count, sizeof count);
    }
}

void PortReader::End(SystemFailure ending) {
    // The failure is this thread's: it goes to the owner behind what was read before it.
    const std::lock_guard lock(queueLock);
    failure = std::move(ending);
    Signal();
}

void PortReader::Keep(const uint8_t* bytes, size_t count) {
    if (tap) {
        const std::lock_guard lock(tap->lock);
        if (tap->tap)
            tap->tap(bytes, count);
    }
    ReceivedChunk chunk;
    chunk.msTime = MonotonicMsTime();
    chunk.wallMs = wallClockMs();
    const std::lock_guard lock(queueLock);
    if (keptBytes + count + kChunkCost > keptLimit) {
        // The owner fell far behind: the bytes are counted where they were lost.
        if (queue.empty() || !queue.back().bytes.empty())
            queue.push_back(std::move(chunk));
        queue.back().skipped += count;
    } else if (!queue.empty() && !queue.back().bytes.empty() &&
               queue.back().bytes.size() + count <= kReadLimit &&
               queue.back().msTime == chunk.msTime && queue.back().wallMs == chunk.wallMs) {
        // Read in the same millisecond as the last, not taken yet: one chunk, whose time is
        // theirs, so that the window shows them in one step.
        queue.back().bytes.insert(queue.back().bytes.end(), bytes, bytes + count);
        keptBytes += count;
    } else {
        chunk.bytes.assign(bytes, bytes + count);
        keptBytes += count + kChunkCost;
        queue.push_back(std::move(chunk));
    }
    Signal();
}

void PortReader::Signal() {
    waiting.store(true, std::memory_order_release);
    if (!wakeSent.exchange(true) && wake)
        wake();
}

void PortReader::Take(std::deque<ReceivedChunk>& into, size_t largestCount, bool wakeOnNextRead) {
    const std::lock_guard lock(queueLock);
    wakeSent.store(!wakeOnNextRead);
    size_t moved = 0;
    while (!queue.empty()) {
        const size_t size = queue.front().bytes.size();
        if (moved > 0 && moved + size > largestCount)
            break;
        moved += size;
        if (size > 0)
            keptBytes -= size + kChunkCost;
        into.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    waiting.store(!queue.empty() || failure.has_value(), std::memory_order_release);
}

bool PortReader::Ended() const {
    const std::lock_guard lock(queueLock);
    return failure.has_value();
}

bool PortReader::HasData() const {
    const std::lock_guard lock(queueLock);
    return !queue.empty();
}

std::optional<SystemFailure> PortReader::Failure() {
    const std::lock_guard lock(queueLock);
    if (!queue.empty())
        return std::nullopt;
    return failure;
}
