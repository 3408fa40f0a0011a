// SPDX-License-Identifier: GPL-3.0-or-later
// PortReader: a thread per open port that waits in the kernel for received bytes and keeps
// each read, with the time it was read, until the port's owner takes it.
#pragma once

#include "ComPort.h"
#include "SystemError.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class PortTransport;

// What the owner hands every read to, as it is read; swapped under its lock.
struct PortReadTap {
    std::mutex lock;
    TComPort::ReadTap tap;
};

class PortReader {
  public:
    // Starts reading `transport` at once. Every call into the transport is made holding
    // `transportLock`, which the owner holds for its own calls. `wake` is called from the
    // reader's thread when something comes while nothing waited to be taken; it must not wait.
    // Past `keptLimit` bytes waiting to be taken, further reads are counted, not kept.
    // `tap`, when given, is told of each read first.
    PortReader(PortTransport& transport, std::mutex& transportLock, std::function<void()> wake,
               size_t keptLimit, std::shared_ptr<PortReadTap> tap = nullptr);
    // Stops the thread (see Stop).
    ~PortReader();
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // Ends the thread and waits for it: at most the time of one read in progress. What was
    // read stays to be taken. Idempotent.
    void Stop();
    // Asks the thread to look at the transport again: the owner's own calls (a network
    // port's wait for an answer) may have read data into it that the socket no longer shows.
    void Nudge();

    // Moves what was read, oldest first, into `into` while the bytes moved stay within
    // `largestCount` (a first read larger than that is moved whole); bytes read past the kept
    // limit come as chunks without bytes that count them (ReceivedChunk::skipped), where they
    // were lost. With `wakeOnNextRead`, the next read calls `wake` again; without, no read
    // calls it until a take asks for it: the owner comes back on its own.
    void Take(std::deque<ReceivedChunk>& into, size_t largestCount, bool wakeOnNextRead = true);
    // Whether anything waits to be taken: reads or the failure that ended the reading.
    bool HasWaiting() const { return waiting.load(std::memory_order_acquire); }
    // Whether reads wait to be taken (a failure alone does not count).
    bool HasData() const;
    // Whether a failure ended the reading (it may still wait behind reads).
    bool Ended() const;
    // The failure that ended the reading, once everything read before it was taken.
    std::optional<SystemFailure> Failure();

  private:
    void Run();
    // Lets the bytes of a stream gather in the kernel for a moment after reading `readNow`.
    // Runs on the reader's thread only, never the window's. Waits at most 20 ms (kGatherMs),
    // in poll() on the stop descriptor alone: a board that falls silent or a peer that stops
    // reading cannot make it longer, and a stop or a nudge ends it at once. Nothing waits
    // after the first read that follows a pause.
    void Gather(size_t readNow);
    // When the last gathering began: what was read since gives the stream's rate.
    std::chrono::steady_clock::time_point lastGatherStart;
    void Keep(const uint8_t* bytes, size_t count);
    // Ends the reading with `ending`, which the owner meets once it took what came before.
    void End(SystemFailure ending);
    void Signal();

    PortTransport& transport;
    std::mutex& transportLock;
    std::function<void()> wake;
    const size_t keptLimit;
    std::shared_ptr<PortReadTap> tap;
    int stopFd = -1; // an eventfd: the thread's poll wakes on it to stop or look again

    mutable std::mutex queueLock; // held only to hand chunks over
    std::deque<ReceivedChunk> queue;
    size_t keptBytes = 0; // what the queue holds, each chunk's own cost counted in
    std::optional<SystemFailure> failure;
    std::atomic<bool> waiting{false};  // what HasWaiting says
    std::atomic<bool> wakeSent{false}; // `wake` was called and nothing was taken since
    std::atomic<bool> stopping{false};
    std::thread thread;
};
