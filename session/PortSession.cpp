// SPDX-License-Identifier: GPL-3.0-or-later
// PortSession: the passes (sender, then received bytes), their timers, the counters and the
// control lines' pulses.
#include "PortSession.h"

#include "MsTime.h"
#include "StreamOutput.h"

#include <QDateTime>
#include <algorithm>
#include <climits>

PortSession::PortSession(StreamOutput& output)
    : output(output), stream(output), typed(port, [this](uint64_t count) { CountSent(count); }) {
    nextPass.setSingleShot(true);
    nextPass.setTimerType(Qt::PreciseTimer);
    connect(&nextPass, &QTimer::timeout, this, &PortSession::PassByItself);
    pulseEnd.setSingleShot(true);
    breakEnd.setSingleShot(true);
    // A network port's answer to the change is looked for at the passes.
    connect(&pulseEnd, &QTimer::timeout, this, [this] {
        PassSoon();
        port.SetControlLines(chosenLines);
        Tell(&SessionListener::LinesSettled);
    });
    connect(&breakEnd, &QTimer::timeout, this, [this] {
        PassSoon();
        if (port.BreakOn())
            port.SetBreak(false);
        Tell(&SessionListener::LinesSettled);
    });
    port.SetFailureHandler([this](const SystemFailure& failure) {
        faulted = true; // until a pass meets no fault
        Tell([&](SessionListener* listener) { listener->Failed(failure); });
    });
    port.SetRefusedHandler([this](const RefusedChange& change) {
        Tell([&](SessionListener* listener) { listener->LineRefused(change); });
    });
    port.SetSentObserver([this](const uint8_t* bytes, uint32_t count) {
        // A command stands among the received lines where it went: after everything read
        // until now (read times up to now).
        if (view.showSent)
            ShowEverythingRead();
        Tell([&](SessionListener* listener) { listener->CommandSent(bytes, count); });
        if (view.showSent)
            stream.ShowSent(bytes, count, view, QDateTime::currentMSecsSinceEpoch());
    });
}

PortSession::~PortSession() {
    // No reader outlives the session it wakes, and the port's close, after the session's other
    // members are gone, reports to nobody.
    port.SetReceivedHandler({});
    port.SetFailureHandler({});
    port.SetRefusedHandler({});
}

void PortSession::AddListener(SessionListener* listener) {
    listeners.push_back(listener);
}

void PortSession::RemoveListener(SessionListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void PortSession::Tell(void (SessionListener::*told)()) {
    Tell([told](SessionListener* listener) { (listener->*told)(); });
}

void PortSession::Tell(const std::function<void(SessionListener*)>& tell) {
    // Over a copy, each looked for again: a listener may remove itself, or another, while it
    // is told, and one removed is not told.
    for (SessionListener* listener : std::vector(listeners))
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            tell(listener);
}

void PortSession::Run() {
    if (running || ended)
        return;
    running = true;
    // From here on the port has a reader thread of its own: whatever holds the window (a box,
    // a menu, a desktop that stalls) no longer holds the reading. The reader asks for a pass
    // by name, so that the queued call is Qt's own and nothing of the reader's thread travels
    // through Qt's queue unseen by a race detector.
    port.SetReceivedHandler(
        [this] { QMetaObject::invokeMethod(this, "ReaderWoke", Qt::QueuedConnection); });
    PassSoon();
}

void PortSession::End() {
    ended = true;
    running = false;
    nextPass.stop();
    port.SetReceivedHandler({});
}

void PortSession::ReaderWoke() {
    if (running)
        PassByItself();
}

void PortSession::PassByItself() {
    try {
        Pass();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        PassSoon();
        Tell([&](SessionListener* listener) { listener->PassFailed(error); });
    }
}

void PortSession::PassSoon() {
    if (!running)
        return;
    passAsked = true; // the pass running now, if any, leaves it asked
    nextPass.start(0);
}

void PortSession::PassSoonFromAnyThread() {
    QMetaObject::invokeMethod(this, "ReaderWoke", Qt::QueuedConnection);
}

void PortSession::Pass() {
    if (ended)
        return;
    // A fault met here is met again at the next pass, until the port is switched off.
    inPass = true;
    const struct PassEnd {
        bool& flag;
        ~PassEnd() { flag = false; }
    } passEnd{inPass};
    faulted = false;
    passAsked = false;
    RunSender();
    if (port.IsOpen() && !ended) {
        if (port.Reading())
            ShowWhatWasRead();
        else
            ReadWhatWaits();
    }
    ArmNextPass();
}

void PortSession::RunSender() {
    bool free = port.CanSend();
    bool wrote = false;
    bool held = false;
    // Each source in its order: a file on its way takes the port whenever it can send, and
    // holds it between its pieces; a due repeat goes once the line is free.
    for (SendSource* source : std::vector(sources)) {
        if (source->Step(free && !wrote))
            wrote = true;
        if (source->HoldsLine()) {
            held = true;
            break;
        }
    }
    // Then what was typed at a terminal, before any command; a paste goes whole before one.
    if (!held) {
        if (typed.Step(free && !wrote))
            wrote = true;
        held = typed.Waiting() > 0;
    }
    commandsMayGo = !held && (wrote ? port.CanSend() : free);
    Tell(&SessionListener::SenderLooked);
}

void PortSession::ReadWhatWaits() {
    // Everything that waits is read, chunk by chunk as the display rules expect, so that a
    // fast board cannot outrun passes that come only now and then; the events are served again
    // once the pass has used its budget.
    const auto deadline = std::chrono::steady_clock::now() + kDrainBudget;
    uint8_t buffer[kReadChunk];
    while (!ended) {
        const uint32_t count = port.Read(buffer, sizeof buffer);
        if (count == 0)
            return;
        // The time a line came is the time the pass read its bytes, not when it is painted.
        ShowReceived(buffer, count, QDateTime::currentMSecsSinceEpoch());
        if (count < kReadChunk || std::chrono::steady_clock::now() >= deadline)
            return;
    }
}

uint64_t PortSession::NextTakeMs(uint64_t now) const {
    // At most once a kPause. While a stream comes, not before the output may show a frame
    // again: bytes taken sooner would only wait in its queue, and every take is a wake-up of
    // the window (at 115200 baud most of what the program costs). A resting session takes at
    // once; one that catches up a backlog, at every kPause.
    const uint64_t soonest = lastTakeMs + uint64_t(kPause.count());
    if (catchingUp)
        return soonest;
    return std::max(soonest, now + uint64_t(std::max<qint64>(0, output.MsUntilFrame())));
}

void PortSession::ShowWhatWasRead() {
    const uint64_t now = MonotonicMsTime();
    const bool waiting = port.ReceivedWaiting();
    if (!(waiting || streaming) || now < NextTakeMs(now))
        return;
    // While a stream comes, the session comes back at the next frame on its own and the reader
    // need not wake it: one wake-up a frame, not two. A frame that finds nothing ends that;
    // from then on the next read wakes the session again (asked for in the same hand-over,
    // so that nothing read meanwhile is left without a wake-up).
    streaming = waiting;
    lastTakeMs = now;
    std::deque<ReceivedChunk> chunks;
    port.TakeReceived(chunks, kFrameBytes, !waiting);
    catchingUp = port.ReceivedWaiting();
    ShowChunks(chunks);
    // The frame comes now, so that the next take is timed from it: one wake-up a frame.
    output.ShowFrameIfDue();
}

void PortSession::ShowEverythingRead() {
    std::deque<ReceivedChunk> chunks;
    // While a stream comes the session comes back at the next frame on its own: no wake-up.
    port.TakeEverythingRead(chunks, !(streaming && running));
    ShowChunks(chunks);
}

void PortSession::ShowChunks(const std::deque<ReceivedChunk>& chunks) {
    if (chunks.empty())
        return;
    for (const ReceivedChunk& chunk : chunks) {
        if (chunk.skipped > 0)
            Skip(chunk.skipped, chunk.wallMs);
        // Each read as the display rules take it, and with the time it was read: the line
        // pause and the arrival times go by when a byte came, not when the window got to it.
        for (size_t from = 0; from < chunk.bytes.size(); from += kReadChunk) {
            const size_t count = std::min<size_t>(kReadChunk, chunk.bytes.size() - from);
            Show(chunk.bytes.data() + from, uint32_t(count), chunk.wallMs, chunk.msTime);
        }
    }
    Tell(&SessionListener::ReceivedCounted); // once for the take, not for each read
}

void PortSession::ShowReceived(const uint8_t* bytes, uint32_t count, qint64 arrivalMs,
                               uint64_t readMs) {
    Tell([&](SessionListener* listener) { listener->ReadHere(bytes, count); });
    Show(bytes, count, arrivalMs, readMs);
    Tell(&SessionListener::ReceivedCounted);
}

void PortSession::Show(const uint8_t* bytes, uint32_t count, qint64 arrivalMs, uint64_t readMs) {
    Tell([&](SessionListener* listener) { listener->ReadShown(bytes, count, arrivalMs); });
    const uint64_t shown = stream.Show(bytes, count, view, arrivalMs, readMs);
    rxTotal = int32_t(uint32_t(rxTotal) + uint32_t(shown));
}

void PortSession::ShowSkipped(uint64_t count, qint64 arrivalMs) {
    Skip(count, arrivalMs);
    Tell(&SessionListener::ReceivedCounted);
}

void PortSession::Skip(uint64_t count, qint64 arrivalMs) {
    rxTotal = int32_t(uint32_t(rxTotal) + uint32_t(count));
    stream.ShowSkipped(count, arrivalMs, skippedNote.arg(count));
}

void PortSession::CountReceived(uint64_t count) {
    rxTotal = int32_t(uint32_t(rxTotal) + uint32_t(count));
    Tell(&SessionListener::ReceivedCounted);
}

void PortSession::CountSent(uint64_t count) {
    txTotal = int32_t(uint32_t(txTotal) + uint32_t(count));
}

void PortSession::UncountSent(uint64_t count) {
    txTotal =
        uint64_t(uint32_t(txTotal)) < count ? 0 : int32_t(uint32_t(txTotal) - uint32_t(count));
}

void PortSession::ResetCounts() {
    rxTotal = 0;
    txTotal = 0;
}

void PortSession::ArmNextPass() {
    if (!running)
        return;
    // Asleep until the reader's wake-up, PassSoon, or the moment a pass has work that no
    // event announces: the next frame while received bytes wait, the next look at the line
    // while something waits to go out (a command's pacing, a due repeat, a file's next piece,
    // a line change's answer).
    // At rest none of these is due: no timer runs. A file's reader asks for a pass itself when
    // it has read the next chunk.
    std::optional<int64_t> waitMs;
    // A reader that holds only the failure that ended it, said already, needs no frame.
    const bool failureOnly = faulted && !port.ReceivedDataWaiting();
    if (!failureOnly && (port.ReceivedWaiting() || (streaming && port.Reading()))) {
        const uint64_t now = MonotonicMsTime();
        waitMs = std::max<int64_t>(0, int64_t(NextTakeMs(now)) - int64_t(now));
    }
    // Bytes on their way out, the pacing, a line change waiting for the server's answer: the
    // port says when to look again, and nothing at rest. A port whose fault the last pass met
    // is not looked at every few milliseconds, but once a kFaultLookMs (below).
    if (port.IsOpen() && !faulted)
        if (const std::optional<uint64_t> sendCheck = port.MsUntilSendCheck())
            waitMs = std::min<int64_t>(waitMs.value_or(INT32_MAX), int64_t(*sendCheck));
    // A fault the pass met is met again now and then, while the port stays open: a lasting
    // one's box comes back once it is answered, and a passing one (a line change refused)
    // lets the looks above go on.
    if (port.IsOpen() && faulted)
        waitMs = std::min<int64_t>(waitMs.value_or(INT32_MAX), kFaultLookMs);
    // A pass asked for while this one ran still comes.
    if (passAsked)
        waitMs = 0;
    if (waitMs)
        nextPass.start(int(std::clamp<int64_t>(*waitMs, 0, INT32_MAX)));
    else
        nextPass.stop();
}

void PortSession::AddSendSource(SendSource* source) {
    sources.push_back(source);
}

void PortSession::RemoveSendSource(SendSource* source) {
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void PortSession::SendTyped(QByteArrayView bytes) {
    typed.Add(bytes);
    PassSoon();
}

std::optional<int32_t> PortSession::SendCommand(const char* text, bool asText,
                                                uint8_t checkByteFlag, CheckKind kind) {
    const std::optional<int32_t> took =
        asText ? port.SendText(text, checkByteFlag, kind) : port.SendHex(text, checkByteFlag, kind);
    CountSent(uint64_t(took.value_or(0)));
    PassSoon(); // the line is busy now: the sender's state changes with the pacing
    return took;
}

bool PortSession::SetControlLines(const ControlLines& lines) {
    chosenLines = lines;
    ControlLines now = lines;
    // A line in the middle of a pulse stays down until the pulse ends.
    if (pulseEnd.isActive())
        (pulsedLine == ControlLine::Dtr ? now.dtr : now.rts) = false;
    PassSoon(); // a network port's answer is looked for at the passes
    return port.SetControlLines(now);
}

bool PortSession::PulseLine(ControlLine line, int ms) {
    const bool up = line == ControlLine::Dtr ? chosenLines.dtr : chosenLines.rts;
    if (!port.IsOpen() || !up || pulseEnd.isActive())
        return false;
    ControlLines lines = chosenLines;
    (line == ControlLine::Dtr ? lines.dtr : lines.rts) = false;
    pulsedLine = line;
    PassSoon();
    if (port.SetControlLines(lines)) {
        pulseEnd.start(ms);
        return true;
    }
    port.SetControlLines(chosenLines); // kept for the next switch-on, not the pulse
    return false;
}

bool PortSession::SendBreak(int ms) {
    if (!port.IsOpen() || breakEnd.isActive())
        return false;
    PassSoon();
    if (!port.SetBreak(true))
        return false;
    breakEnd.start(ms);
    return true;
}

void PortSession::EndLinePulses() {
    breakEnd.stop(); // the port's close ends a break still on
    if (pulseEnd.isActive()) {
        pulseEnd.stop();
        port.Close(); // the line comes back with the next open, as the chosen lines say
        port.SetControlLines(chosenLines);
    }
}
