// SPDX-License-Identifier: GPL-3.0-or-later
// PortSession: one port's session apart from any window: the port, the hand-over of what its
// reader read to the receive stream, the counters, the pulses of the control lines and the one
// sender, driven by the application's own event loop.
#pragma once

#include "ComPort.h"
#include "ReceiveStream.h"
#include "SendSource.h"
#include "SessionListener.h"
#include "TypedBytes.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class StreamOutput;

// The window's thread: every call, and every listener's. Nothing here waits on a device (the
// port's own bounds apply: ComPort.h); a pass does at most kDrainBudget of reading, or shows at
// most kFrameBytes, before the loop serves the next event.
//
// With passes that run themselves (Run), the session is asleep until the port's reader wakes
// it (an event from the reader's thread), a pass is asked for (PassSoon), or a time it set
// itself comes: the next frame while received bytes wait, or the next look at the line while
// something waits to go out. At rest, ON with nothing coming, no timer runs.
class PortSession : public QObject {
    Q_OBJECT

  public:
    // A pass reads in chunks of at most this many bytes (no reader: while bytes wait and for
    // at most kDrainBudget); a reader's chunk goes to the stream in pieces of it too.
    static constexpr uint32_t kReadChunk = 256;
    static constexpr std::chrono::milliseconds kDrainBudget{10};
    // The window takes from the reader at most once this long.
    static constexpr std::chrono::milliseconds kPause{5};
    // A frame shows at most this many bytes the reader kept (at least one read): a backlog
    // after a long hold is caught up over several frames while the window answers.
    static constexpr size_t kFrameBytes = 32768;
    // A port that reported a fault at a pass is looked at again this often while it stays open.
    static constexpr int64_t kFaultLookMs = 1000;

    // What the stream shows goes to `output` (the pane), which tells its own listeners.
    explicit PortSession(StreamOutput& output);
    ~PortSession() override;
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    TComPort& Port() { return port; }
    const TComPort& Port() const { return port; }
    ReceiveStream& Stream() { return stream; }
    const ReceiveStream& Stream() const { return stream; }

    // Told of the session's events (a failure, counts, the sender's state), in the order
    // added; each may do nothing. A listener removed is never told again.
    void AddListener(SessionListener* listener);
    void RemoveListener(SessionListener* listener);

    // --- Settings, as values ---
    // The view what is read from now on is shown in.
    void SetView(const ReceiveView& chosen) { view = chosen; }
    const ReceiveView& View() const { return view; }
    // The line shown for bytes the reader counted but could not keep; "%1" is the count.
    void SetSkippedNote(const QString& note) { skippedNote = note; }

    // --- Passes ---
    // From now on the port reads on a reader thread of its own, and passes run by themselves
    // as the reader, the timers and PassSoon ask. Without it (tests), nothing runs a pass but
    // Pass, and a pass reads the line itself.
    void Run();
    // No pass runs again, by itself or asked for; the reader stops, and what it read stays to
    // be shown (ShowEverythingRead). For a window that closes.
    void End();
    bool Ended() const { return ended; }
    // One pass now: the sender's sources in their order, then what was read, shown by the
    // stream.
    void Pass();
    // A pass at the loop's next turn, after a change a pass must see (a send, a switch, a file
    // or repeat that starts or ends). Nothing while passes do not run by themselves.
    void PassSoon();
    // Any thread: the same, for a thread of the session's (a file's reader). Never waits.
    void PassSoonFromAnyThread();
    // In a pass, where a lasting fault is met again at each pass.
    bool InPass() const { return inPass; }
    // The port reported a failure since the last pass began.
    bool Faulted() const { return faulted; }

    // --- Received bytes ---
    // One read that did not come through the port's reader (a pass without a reader reads the
    // line itself): the listeners hear its bytes (ReadHere, as a reader's tap would), and it is
    // shown and counted. `arrivalMs` when it was read (milliseconds since the epoch; -1 now),
    // `readMs` the same moment by MonotonicMsTime (0: now).
    void ShowReceived(const uint8_t* bytes, uint32_t count, qint64 arrivalMs = -1,
                      uint64_t readMs = 0);
    // Bytes read and counted, never shown: the note on a line of its own.
    void ShowSkipped(uint64_t count, qint64 arrivalMs);
    // Everything read until now goes to the stream (and its output, for its next frame): what
    // the owner does next (a command's log line, a failure, OFF) comes after it. As much as was
    // read since the last frame, or while the window was held.
    void ShowEverythingRead();

    // --- Counters: rxTotal and txTotal, wrapping as the signed 32-bit counters they are ---
    int32_t ReceivedCount() const { return rxTotal; }
    int32_t SentCount() const { return txTotal; }
    void CountReceived(uint64_t count);
    void CountSent(uint64_t count);
    // Bytes counted as sent that a close dropped; not below 0 (the counter may have been
    // cleared since they were counted).
    void UncountSent(uint64_t count);
    void ResetCounts();

    // --- The sender: the sources in their order, then commands ---
    // `source` is asked at each pass after those added before it (a file before a repeat).
    void AddSendSource(SendSource* source);
    void RemoveSendSource(SendSource* source);
    // Bytes typed or pasted at a terminal: after the sources, before commands, as the line
    // takes them (TypedBytes); no command goes while they wait. Dropped while the port is
    // closed. A pass follows.
    void SendTyped(QByteArrayView bytes);
    const TypedBytes& Typed() const { return typed; }
    // At the last pass: the line was free and no source held it. A command may go now.
    bool CommandsMayGo() const { return commandsMayGo; }
    // A command (CommandEncoding's forms): the count the port took (check included), counted in
    // txTotal; 0 when the port took none; nothing when it is no valid command. A pass follows.
    std::optional<int32_t> SendCommand(const char* text, bool asText, uint8_t checkByteFlag,
                                       CheckKind kind);

    // --- Control lines ---
    // DTR and RTS as the owner's boxes say: at once while open; a line in the middle of a
    // pulse stays down until the pulse ends. False with the failure reported.
    bool SetControlLines(const ControlLines& lines);
    const ControlLines& ChosenLines() const { return chosenLines; }
    // The owner's boxes now show what the far end confirmed after a refusal: the chosen lines
    // follow, and the port is not asked again.
    void FollowConfirmedLines(const ControlLines& lines) { chosenLines = lines; }
    // `line` drops for `ms`, then goes back to the chosen lines. False (nothing pulsed) while
    // closed, during a pulse, while the line is chosen down, or when it could not change.
    bool PulseLine(ControlLine line, int ms);
    bool Pulsing() const { return pulseEnd.isActive(); }
    ControlLine PulsedLine() const { return pulsedLine; }
    // A break for `ms`; false while closed, during a break, or when it could not start.
    bool SendBreak(int ms);
    bool Breaking() const { return breakEnd.isActive(); }
    // Ends a pulse or break still running, as the port switches off or opens anew; a pulsed
    // line's port is closed, and comes back as the chosen lines say at the next open.
    void EndLinePulses();

  private:
    Q_INVOKABLE void ReaderWoke();
    // A pass the loop brought: what it throws is told, not thrown into the loop.
    void PassByItself();
    void Tell(void (SessionListener::*told)());
    void Tell(const std::function<void(SessionListener*)>& tell);
    void RunSender();
    void ReadWhatWaits();
    void ShowWhatWasRead();
    void ShowChunks(const std::deque<ReceivedChunk>& chunks);
    // Skipped bytes shown and counted, the count not told yet.
    void Skip(uint64_t count, qint64 arrivalMs);
    // One read shown and counted, the count not told yet; its bytes were told already.
    void Show(const uint8_t* bytes, uint32_t count, qint64 arrivalMs, uint64_t readMs);
    // When the session takes from the reader next (MonotonicMsTime), seen at `now`.
    uint64_t NextTakeMs(uint64_t now) const;
    void ArmNextPass();

    TComPort port;
    StreamOutput& output;
    ReceiveStream stream;
    std::vector<SessionListener*> listeners;
    std::vector<SendSource*> sources;
    TypedBytes typed;
    ReceiveView view;
    QString skippedNote = QStringLiteral("[%1 bytes not shown: the window fell behind]");
    bool running = false;
    bool ended = false;
    bool inPass = false;
    bool faulted = false;
    bool passAsked = false; // PassSoon since the pass began
    bool commandsMayGo = false;
    int32_t rxTotal = 0;
    int32_t txTotal = 0;
    QTimer nextPass;          // the next time a pass has work that no event announces
    uint64_t lastTakeMs = 0;  // MonotonicMsTime of the last take from the reader
    bool catchingUp = false;  // the last take left bytes behind (kFrameBytes)
    bool streaming = false;   // the last take found bytes: the next frame looks without a wake-up
    ControlLines chosenLines; // as the owner's boxes say
    QTimer pulseEnd;          // ends a pulse: the line goes back to what `chosenLines` says
    QTimer breakEnd;          // ends the break
    ControlLine pulsedLine = ControlLine::Dtr;
};
