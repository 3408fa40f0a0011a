// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort's opens: on the caller's thread, or on one of their own for a network port, whose
// connection and server answers may take seconds.
#include "ComPort.h"

#include "DeviceNames.h"
#include "MsTime.h"
#include "NetworkPort.h"
#include "PortReader.h"
#include "PortTransport.h"
#include "TermiosSettings.h"

#include <cerrno>
#include <condition_variable>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// A line opened and settled, or the failure that ended its open.
struct TComPort::OpenedLine {
    std::unique_ptr<PortTransport> line;
    ControlLines applied; // as the open left them
    SystemFailure failure;
};

// What the opening thread and the port share: the result, once there, and whether the port
// still wants it.
struct TComPort::PendingOpen {
    std::mutex lock;
    std::condition_variable ended; // `threads` reached 0
    bool done = false;             // guarded by lock
    bool givenUp = false;          // guarded by lock
    int threads = 1;   // guarded by lock: the opening thread, and a close GiveUpOpen hands off
    OpenedLine result; // guarded by lock
    uint32_t baud = 0;
    const int cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); // -1: the open cannot be cut short
    ~PendingOpen() {
        if (cancelFd >= 0)
            close(cancelFd);
    }
    // A thread's last step: its connection is closed, or handed over.
    void EndThread() {
        const std::lock_guard hold(lock);
        if (--threads == 0)
            ended.notify_all();
    }
    // Waits at most `bound` for those threads (on an open's own thread, never the owner's).
    void WaitForThreads(std::chrono::milliseconds bound) {
        std::unique_lock hold(lock);
        ended.wait_for(hold, bound, [this] { return threads == 0; });
    }
};

namespace {
// How long an open waits for the one before it to let its connection go: a server that lets
// one user in takes the next only once the last has gone (the close waits at most 0.4 s).
constexpr std::chrono::milliseconds kEarlierOpenWait{2000};
} // namespace

// What an open asks for. An empty path: the COM name leads nowhere (the failure is recorded).
struct TComPort::LineRequest {
    std::string path;
    LineSettings settings;
    ControlLines wanted;
    bool purgeInput;
};

TComPort::LineRequest TComPort::MakeRequest(int portNumber, uint8_t hardwareHandshake,
                                            uint32_t baud, int dataBits, int stopBitsIndex,
                                            int parityIndex, bool purgeInput) const {
    LineRequest request{
        ResolveDevicePath(ComDeviceName(portNumber), portsFolder),
        MakeLineSettings(baud, dataBits, stopBitsIndex, parityIndex, hardwareHandshake == 1),
        wantedLines, purgeInput};
    if (request.path.empty())
        SetLastSystemFailure("device name", ENOENT);
    return request;
}

namespace {
// Opens the line, puts the settings into effect, sets the control lines and purges; waits
// as the transport does. Any thread: it touches nothing but the new line.
std::unique_ptr<PortTransport> OpenAndSettle(const TComPort::LineRequest& request, int cancelFd,
                                             ControlLines& applied, SystemFailure& failure) {
    std::unique_ptr<PortTransport> line = OpenTransport(request.path, cancelFd);
    bool good = line && line->Configure(request.settings);
    // Opening raises both lines (the kernel does, and a network server opening its device
    // does too): only a line wanted dropped needs a call. Nothing was written yet: without
    // the purge only what the board said since its device appeared is kept, which a board
    // that came back says first (its boot banner).
    applied = ControlLines{};
    if (good && !request.wanted.dtr && (good = line->SetControlLine(ControlLine::Dtr, false)))
        applied.dtr = false;
    if (good && !request.wanted.rts && (good = line->SetControlLine(ControlLine::Rts, false)))
        applied.rts = false;
    if (good && request.purgeInput)
        good = line->Purge();
    if (good)
        return line;
    failure = LastSystemFailure();
    if (line) {
        line->AnswerLater(); // the close's own wait is not cut short
        line->Purge();       // nothing kept for sending reaches the board
        line->Close();
    }
    return nullptr;
}
} // namespace

bool TComPort::Open(int portNumber, uint8_t hardwareHandshake, uint32_t baud, int dataBits,
                    int stopBitsIndex, int parityIndex, bool purgeInput) {
    Close();
    return OpenHere(MakeRequest(portNumber, hardwareHandshake, baud, dataBits, stopBitsIndex,
                                parityIndex, purgeInput),
                    baud);
}

bool TComPort::OpenHere(const LineRequest& request, uint32_t baud) {
    if (request.path.empty()) {
        ReportFailure();
        return false;
    }
    if (lastOpen && IsNetworkAddress(request.path))
        lastOpen->WaitForThreads(kEarlierOpenWait); // this caller waits for the server anyway
    OpenedLine opened;
    opened.line = OpenAndSettle(request, -1, opened.applied, opened.failure);
    return TakeOpenedLine(std::move(opened), baud);
}

TComPort::OpenStart TComPort::StartOpen(int portNumber, uint8_t hardwareHandshake, uint32_t baud,
                                        int dataBits, int stopBitsIndex, int parityIndex,
                                        bool purgeInput, std::function<void()> ended) {
    Close();
    LineRequest request = MakeRequest(portNumber, hardwareHandshake, baud, dataBits, stopBitsIndex,
                                      parityIndex, purgeInput);
    if (request.path.empty() || !IsNetworkAddress(request.path))
        return OpenHere(request, baud) ? OpenStart::Opened : OpenStart::Failed;
    auto pending = std::make_shared<PendingOpen>();
    pending->baud = baud;
    std::shared_ptr<PendingOpen> earlier = std::exchange(lastOpen, pending);
    try {
        std::thread([pending, earlier, request = std::move(request), ended = std::move(ended)] {
            if (earlier)
                earlier->WaitForThreads(kEarlierOpenWait);
            OpenedLine opened;
            opened.line = OpenAndSettle(request, pending->cancelFd, opened.applied, opened.failure);
            bool givenUp;
            {
                const std::lock_guard lock(pending->lock);
                givenUp = pending->givenUp;
                if (!givenUp) {
                    pending->result = std::move(opened);
                    pending->done = true;
                }
            }
            if (givenUp && opened.line) {
                opened.line->AnswerLater();
                opened.line->Close(); // given up after all: nothing was written to it
            }
            pending->EndThread();
            if (!givenUp && ended)
                ended();
        }).detach();
    } catch (const std::system_error& error) {
        lastOpen = earlier;
        SetLastSystemFailure("thread", error.code().value());
        ReportFailure();
        return OpenStart::Failed;
    }
    pendingOpen = pending;
    return OpenStart::Pending;
}

std::optional<bool> TComPort::FinishOpen() {
    if (!pendingOpen)
        return std::nullopt;
    OpenedLine opened;
    {
        const std::lock_guard lock(pendingOpen->lock);
        if (!pendingOpen->done)
            return std::nullopt;
        opened = std::move(pendingOpen->result);
    }
    const uint32_t baud = pendingOpen->baud;
    pendingOpen.reset();
    return TakeOpenedLine(std::move(opened), baud);
}

void TComPort::GiveUpOpen() {
    if (!pendingOpen)
        return;
    std::unique_ptr<PortTransport> taken;
    {
        const std::lock_guard lock(pendingOpen->lock);
        pendingOpen->givenUp = true;
        if (pendingOpen->done) {
            taken = std::move(pendingOpen->result.line);
            if (taken)
                ++pendingOpen->threads; // until its close below has ended
        }
    }
    if (pendingOpen->cancelFd >= 0) {
        const uint64_t one = 1;
        (void)!write(pendingOpen->cancelFd, &one, sizeof one);
    }
    if (taken) {
        // Open and not taken yet: its close waits for the server (at most 0.4 s), beside the
        // owner; a next open waits for it.
        std::thread([pending = pendingOpen, line = std::move(taken)]() mutable {
            line->AnswerLater();
            line->Close();
            line.reset();
            pending->EndThread();
        }).detach();
    }
    pendingOpen.reset();
}

bool TComPort::TakeOpenedLine(OpenedLine opened, uint32_t baud) {
    if (!opened.line) {
        const SystemFailure& f = opened.failure;
        SetLastSystemFailure(f.call, f.error, f.detail);
        if (!f.note.empty())
            NoteLastSystemFailure(f.note);
        ReportFailure();
        return false;
    }
    hPort = std::move(opened.line);
    appliedLines = opened.applied;
    breakOn = false;
    baudRate = baud;
    readyAt = GetMsTime();
    hPort->AnswerLater(); // from now on a line change is checked when its answer comes
    // The lines as the boxes say now: they may have changed while the open went on.
    if (!PutControlLines()) {
        ReportFailure();
        Close();
        return false;
    }
    if (receivedHandler)
        StartReader();
    return true;
}
