// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort: opening, pacing, reading and closing, over the POSIX port layer.
#include "ComPort.h"

#include "DeviceNames.h"
#include "MsTime.h"
#include "PortReader.h"
#include "PortTransport.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>

namespace {
// While bytes written may still wait in a queue, CanSend is asked again this soon.
constexpr uint64_t kOutputCheckMs = 5;
} // namespace

TComPort::TComPort() : readyAt(GetMsTime()), readTap(std::make_shared<PortReadTap>()) {}

TComPort::~TComPort() {
    Close();
}

void TComPort::ReportFailure() const {
    if (failureHandler)
        failureHandler(LastSystemFailure());
}

bool TComPort::Close() {
    GiveUpOpen();
    // The reader goes first: nothing reads the line while it is let go. What it read stays to
    // be taken: everything read while the port was ON is shown and logged.
    StopReader();
    bool good = true;
    if (hPort) {
        droppedByLastClose = 0;
        {
            uint32_t notGone = 0;
            const std::lock_guard lock(transportLock);
            if (hPort->UnsentAtClose(notGone))
                droppedByLastClose = notGone;
        }
        if (breakOn)
            hPort->SetBreak(false); // a USB adapter would keep it after the close
        breakOn = false;
        hPort->Purge(); // what is kept for sending never reaches the board after OFF
        good = hPort->Close();
        hPort.reset();
    }
    if (!good)
        ReportFailure();
    return good;
}

void TComPort::SetReceivedHandler(std::function<void()> handler) {
    StopReader(); // a running reader keeps the handler it was given
    receivedHandler = std::move(handler);
    if (receivedHandler && hPort)
        StartReader();
}

void TComPort::StartReader() {
    reader =
        std::make_unique<PortReader>(*hPort, transportLock, receivedHandler, kKeptLimit, readTap);
}

void TComPort::SetReadTap(ReadTap tap) {
    const std::lock_guard lock(readTap->lock);
    readTap->tap = std::move(tap);
}

void TComPort::StopReader() {
    if (!reader)
        return;
    // What it read stays to be taken, before anything a later reader reads. A failure that
    // ended it is met again by asking the line.
    reader->Stop();
    reader->Take(leftover, SIZE_MAX);
    reader.reset();
}

bool TComPort::ReceivedWaiting() const {
    return !leftover.empty() || (reader && reader->HasWaiting());
}

bool TComPort::ReceivedDataWaiting() const {
    return !leftover.empty() || (reader && reader->HasData());
}

void TComPort::TakeEverythingRead(std::deque<ReceivedChunk>& into, bool wakeOnNextRead) {
    while (!leftover.empty()) {
        into.push_back(std::move(leftover.front()));
        leftover.pop_front();
    }
    if (reader)
        reader->Take(into, SIZE_MAX, wakeOnNextRead);
}

void TComPort::TakeReceived(std::deque<ReceivedChunk>& into, size_t largestCount,
                            bool wakeOnNextRead) {
    size_t moved = 0;
    while (!leftover.empty()) {
        const size_t size = leftover.front().bytes.size();
        if (moved > 0 && moved + size > largestCount)
            return;
        moved += size;
        into.push_back(std::move(leftover.front()));
        leftover.pop_front();
    }
    if (!reader)
        return;
    if (moved > 0 && moved >= largestCount)
        return;
    reader->Take(into, moved > 0 ? largestCount - moved : largestCount, wakeOnNextRead);
    if (into.empty())
        if (const std::optional<SystemFailure> failure = reader->Failure();
            failure && failureHandler)
            failureHandler(*failure);
}

bool TComPort::CanSend() {
    if (!hPort)
        return false;
    bool sent;
    uint32_t outQueue = 0;
    bool counted = false;
    std::vector<RefusedChange> refused;
    {
        const std::lock_guard lock(transportLock);
        refused = hPort->TakeRefusedChanges();
    }
    if (!refused.empty()) {
        TakeBack(refused);
        if (!hPort) // the report's handler switched the port off
            return false;
    }
    {
        const std::lock_guard lock(transportLock);
        // Each pass of a session asks: this is where kept bytes go out as the line takes them.
        sent = hPort->SendKept();
        if (sent)
            counted = hPort->OutputQueueCount(outQueue);
    }
    if (!sent || !counted) {
        // What the board sent before the line failed is shown first: a reader that met the
        // end reports it after that data (a lasting fault fails here again then).
        if (!reader || !reader->Ended() || !reader->HasData())
            ReportFailure();
        return false;
    }
    return MsTimeReached(GetMsTime(), readyAt) && outQueue == 0;
}

std::optional<uint64_t> TComPort::MsUntilSendCheck() const {
    if (!hPort)
        return std::nullopt;
    {
        const std::lock_guard lock(transportLock);
        if (hPort->MayHoldOutput())
            return kOutputCheckMs;
    }
    const uint64_t now = GetMsTime();
    if (MsTimeReached(now, readyAt))
        return std::nullopt;
    return readyAt - now;
}

uint32_t TComPort::Read(uint8_t* buffer, uint32_t largestCount) {
    if (!hPort)
        return 0;
    // A reader's bytes are taken with TakeReceived, with their times.
    if (reader)
        return 0;
    uint32_t inQueue = 0;
    uint32_t got = 0;
    bool ok;
    {
        const std::lock_guard lock(transportLock);
        ok = hPort->InputQueueCount(inQueue);
        if (ok && inQueue > 0)
            ok = hPort->ReadWaiting(buffer, std::min(largestCount, inQueue), got);
    }
    if (!ok) {
        ReportFailure();
        return 0;
    }
    return got;
}

bool TComPort::Write(const uint8_t* bytes, uint32_t count) {
    if (!CanSend())
        return false;
    // Eleven bit periods a byte; the open refuses a baud rate of 0.
    readyAt = GetMsTime() + (uint64_t(count) * 11000u) / baudRate;
    // The port takes all of it; what the line cannot take now goes out in the next passes.
    bool written;
    {
        const std::lock_guard lock(transportLock);
        written = hPort->Write(bytes, count);
    }
    if (!written) {
        ReportFailure();
        return false;
    }
    return true;
}
