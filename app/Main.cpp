// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain: construction, start-up, the receive loop, repaint pacing and the orderly close.
#include "Main.h"

#include "CommErrorBox.h"
#include "ConfigurationWrites.h"
#include "ExecutableFolder.h"
#include "FileSending.h"
#include "ModalBoxes.h"
#include "SettingsFolder.h"

#include "MsTime.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <optional>

TfrmMain::TfrmMain(const WindowOptions& options)
    : configurationStore(std::make_shared<ConfigurationStore>()),
      exeFolder(options.exeFolder.isEmpty() ? ExecutableFolder() : options.exeFolder),
      settingsFolder(SettingsFolder(exeFolder)) {
    BuildDesign();
    NameControls();
    BindHandlers();
    pane = std::make_unique<ReceivePane>(mem);
    stream = std::make_unique<ReceiveStream>(*pane);
    // The start of a character held back shows with its frame at the latest.
    pane->SetFrameEndHandler([this] {
        paneFrameWaiting = true;
        stream->ReleaseHeld(false);
        // The count comes with the pane's frame when there is one: a timer of its own would
        // wake the window once more every frame of a stream.
        if (countRefresh.isActive()) {
            countRefresh.stop();
            ShowCount(labelRev, rxTotal);
        }
    });
    port.SetPortsFolder((settingsFolder + QStringLiteral("/ports")).toStdString());
    port.SetFailureHandler([this](const SystemFailure& failure) {
        portFaulted = true; // until a pass meets no fault
        // A file on its way stops at its next step (not here, in the middle of a write).
        if (fileSend && fileSend->portFailure.isEmpty())
            fileSend->portFailure = FailureText(failure);
        // While the board is away, or being looked for, its failures are the loss already said.
        if (lookingForBoard || waitingForBoard)
            return;
        // What the board sent before the failure is shown and logged before it.
        ShowEverythingRead();
        if (BoardLost(failure))
            return;
        LogPortFailure(failure);
        StopRepeat(); // a failed send, or a line that went away, ends a repeat
        // A lasting fault is met again at every pass: its box is shown once at a time, and
        // comes back at the pass after it is answered. A closing window shows no new box.
        if (!closing && !(checkingAtPass && CommErrorShowing(failure)))
            ShowCommError(failure);
    });
    port.SetRefusedHandler([this](const RefusedChange& change) { LineChangeRefused(change); });
    repaintLater.setSingleShot(true);
    connect(&repaintLater, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    pauseEnd.setSingleShot(true);
    pauseEnd.setTimerType(Qt::PreciseTimer);
    logTick.setInterval(LogFile::kFlushIntervalMs);
    countRefresh.setSingleShot(true);
    countRefresh.setInterval(kRepaintIntervalMs);
    connect(&countRefresh, &QTimer::timeout, this, [this] { ShowCount(labelRev, rxTotal); });
    ModalBoxes::SetMainWindow(this);
    // A port fault is reported at every pass until the port is switched off: its box must
    // leave the toggle that does that within reach.
    ModalBoxes::KeepClear(cmdCom);
    FormCreate();
    if (options.startReceiveLoop)
        QTimer::singleShot(0, this, &TfrmMain::ReceiveLoop);
}

TfrmMain::~TfrmMain() {
    // No reader outlives the window it wakes (the loop stops it; a test may not have run it).
    port.SetReceivedHandler({});
    EndFileSend(SendEnd::WindowClosed); // a window closed by a test without a close event
    FormDestroy();
    // `port` is destroyed next, closing an open port; the controls go with the base window.
}

void TfrmMain::FormCreate() {
    rxTotal = 0;
    txTotal = 0;
    FillPortLists();
    const int32_t storedCount = ReadConfiguration();
    if (languageCode == English)
        menuEnglish->trigger();
    else
        menuChinesesimple->trigger();
    if (storedCount != 0 && lstvCmd->topLevelItemCount() > 0) {
        lstvCmd->setCurrentItem(lstvCmd->topLevelItem(0));
        // The check and line end stay as the window kept them; a click on an entry takes its.
        const QScopedValueRollback starting(loadingFirstEntry, true);
        lstvCmdDblClick();
    }
    portOpen = false;
    WatchConfiguration();
    // The receive loop is installed by the constructor: it starts once the event loop runs.
}

void TfrmMain::FormDestroy() {
    StopLogging(true); // what the log still holds reaches its file
    WriteConfiguration();
}

void TfrmMain::FormCloseQuery(bool& canClose) {
    closing = true;
    (void)canClose; // a close always proceeds
    // A file on its way stops here: its line in the log comes before the log's end.
    EndFileSend(SendEnd::WindowClosed);
    // A box or a menu left open would hold the loop inside its own: the program would go on
    // without a window, the port open and the settings unsaved.
    ModalBoxes::CloseOpenBoxes();
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmMain::ReceiveLoop() {
    closing = false;
    // From here on each open port has a reader thread of its own: whatever holds this loop
    // (a box, a menu, a desktop that stalls) no longer holds the reading. The reader wakes
    // the event wait when something comes while nothing waited.
    QAbstractEventDispatcher* const dispatcher = QThread::currentThread()->eventDispatcher();
    port.SetReceivedHandler([dispatcher] { dispatcher->wakeUp(); });
    while (!closing) {
        try {
            WaitForWork();
            RunPass();
        } catch (...) {
            ModalBoxes::ShowCurrentException();
        }
    }
    // Everything read until the reader stops is shown and logged before the window goes.
    port.SetReceivedHandler({});
    ShowEverythingRead();
    pane->Flush();
    emit ReceiveLoopEnded();
}

void TfrmMain::ReceivePass() {
    ServeEventsDuringPause();
    RunPass();
}

void TfrmMain::RunPass() {
    // A fault met here is met again at the next pass, until the port is switched off.
    checkingAtPass = true;
    const struct PassEnd {
        bool& flag;
        ~PassEnd() { flag = false; }
    } passEnd{checkingAtPass};
    portFaulted = false;
    bool ready = port.CanSend();
    // A file on its way takes the port whenever it can send: no command goes between pieces.
    const bool wrote = SendFilePass(ready);
    // A repeated command waits for the line, and for a file on its way to end.
    if (ready && !wrote && !fileSend && repeatDue) {
        SendRepeated();
        ready = port.CanSend();
    }
    // The button is told only of a change: passes come with every event. While a command
    // repeats, Send stays enabled: it is how the repeat is stopped.
    const bool enabled = (ready && !wrote && !fileSend) || repeating;
    if (enabled != btnSend->isEnabled())
        btnSend->setEnabled(enabled);
    if (!port.IsOpen())
        return;
    if (port.Reading())
        ShowWhatWasRead();
    else
        ReadWhatWaits();
}

void TfrmMain::ReadWhatWaits() {
    // Everything that waits is read, chunk by chunk as the display rules expect, so that a
    // fast board cannot outrun a loop that sleeps between passes; the events are served again
    // once the pass has used its budget.
    const auto deadline = std::chrono::steady_clock::now() + kDrainBudget;
    uint8_t buffer[kReadChunk];
    while (!closing) {
        const uint32_t count = port.Read(buffer, sizeof buffer);
        if (count == 0)
            return;
        // The time a line came is the time the pass read its bytes, not when it is painted.
        ShowReceived(buffer, count, QDateTime::currentMSecsSinceEpoch());
        if (count < kReadChunk || std::chrono::steady_clock::now() >= deadline)
            return;
    }
}

uint64_t TfrmMain::NextTakeMs(uint64_t now) const {
    // At most once a frame (kPause). While a stream comes, not before the pane may show a
    // frame again: bytes taken sooner would only wait in its queue, and every take is a
    // wake-up of the window (at 115200 baud most of what the program costs). A resting window
    // takes at once; one that catches up a backlog, at every frame.
    const uint64_t soonest = lastTakeMs + uint64_t(kPause.count());
    if (catchingUp)
        return soonest;
    return std::max(soonest, now + uint64_t(pane->MsUntilFrame()));
}

void TfrmMain::ShowWhatWasRead() {
    const uint64_t now = MonotonicMsTime();
    const bool waiting = port.ReceivedWaiting();
    if (closing || !(waiting || streaming) || now < NextTakeMs(now))
        return;
    // While a stream comes, the window comes back at the next frame on its own and the reader
    // need not wake it: one wake-up a frame, not two. A frame that finds nothing ends that;
    // from then on the next read wakes the window again (asked for in the same hand-over,
    // so that nothing read meanwhile is left without a wake-up).
    streaming = waiting;
    lastTakeMs = now;
    std::deque<ReceivedChunk> chunks;
    port.TakeReceived(chunks, kFrameBytes, !waiting);
    catchingUp = port.ReceivedWaiting();
    ShowChunks(chunks);
}

void TfrmMain::ShowEverythingRead() {
    std::deque<ReceivedChunk> chunks;
    // While a stream comes the loop comes back at the next frame on its own: no wake-up.
    port.TakeEverythingRead(chunks, !streaming);
    ShowChunks(chunks);
}

void TfrmMain::ShowChunks(const std::deque<ReceivedChunk>& chunks) {
    const QScopedValueRollback showing(showingReadChunks, true);
    for (const ReceivedChunk& chunk : chunks) {
        if (chunk.skipped > 0)
            ShowSkipped(chunk.skipped, chunk.wallMs);
        // Each read as the display rules take it, and with the time it was read: the line
        // pause and the arrival times go by when a byte came, not when the window got to it.
        for (size_t from = 0; from < chunk.bytes.size(); from += kReadChunk) {
            const size_t count = std::min<size_t>(kReadChunk, chunk.bytes.size() - from);
            ShowReceived(chunk.bytes.data() + from, uint32_t(count), chunk.wallMs, chunk.msTime);
        }
    }
}

void TfrmMain::WaitForWork() {
    // Asleep until a window event, the reader's wake-up, or the moment a pass has work that
    // no event announces: the next frame while received bytes wait, the end of the pacing,
    // the next look at bytes on their way out (also for the next piece of a file on its way:
    // the Send button is greyed meanwhile). At rest none of these is due: no timer runs. A
    // file's reader wakes the wait itself when it has read the next chunk.
    std::optional<int64_t> waitMs;
    // A reader that holds only the failure that ended it, said already, needs no frame.
    const bool failureOnly = portFaulted && !port.ReceivedDataWaiting();
    if (!failureOnly && (port.ReceivedWaiting() || (streaming && port.Reading()))) {
        const uint64_t now = MonotonicMsTime();
        waitMs = std::max<int64_t>(0, int64_t(NextTakeMs(now)) - int64_t(now));
    }
    // A port whose fault the last pass met again has nothing on its way: it is met again at
    // the passes the user's events bring (its box, OFF), not every 5 ms.
    if (port.IsOpen() && !portFaulted && (!btnSend->isEnabled() || repeatDue))
        if (const std::optional<uint64_t> sendCheck = port.MsUntilSendCheck())
            waitMs = std::min<int64_t>(waitMs.value_or(INT32_MAX), int64_t(*sendCheck));
    if (waitMs && *waitMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    if (waitMs)
        pauseEnd.start(int(std::min<int64_t>(*waitMs, INT32_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    pauseEnd.stop();
}

void TfrmMain::ServeEventsDuringPause() {
    // The pass still pauses kPause, but spends it waiting for window events and serving each
    // as it comes: a click, or a screen reader's question, is answered at once, not after the
    // pause. Handlers run only here, never in the middle of reading or showing bytes.
    // Events already waiting are served first by the same wait.
    const auto deadline = std::chrono::steady_clock::now() + kPause;
    pauseEnd.start(int(kPause.count()));
    while (!closing && std::chrono::steady_clock::now() < deadline) {
        if (!pauseEnd.isActive())
            pauseEnd.start(1); // a nested loop (a box) took the wake-up: wait a little more
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    pauseEnd.stop();
}

bool TfrmMain::event(QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)
        ConfigurationChanged(); // the window's size and state are kept
    // Qt asks a window to bring its widgets on screen with one UpdateRequest for all that
    // changed since the last; holding it back gathers the changes of several passes.
    if (event->type() == QEvent::UpdateRequest) {
        // One reading of the clock: two could disagree and give the timer a negative wait,
        // which Qt refuses, and no repaint would ever come again.
        const qint64 elapsed = sinceRepaint.isValid() ? sinceRepaint.elapsed() : kRepaintIntervalMs;
        // The pane's frames are paced already (ReceivePane::kFlushIntervalMs, or kJumpIntervalMs):
        // one goes to the screen at once. Held back to a pace of its own, a frame's repaint would
        // settle out of step with the frames, always a timer of its own after each: a wake-up more
        // a frame.
        if (paneFrameWaiting || elapsed >= kRepaintIntervalMs) {
            paneFrameWaiting = false;
            repaintLater.stop();
            sinceRepaint.restart();
            return QMainWindow::event(event);
        }
        if (!repaintLater.isActive())
            repaintLater.start(int(kRepaintIntervalMs - elapsed));
        return true;
    }
    return QMainWindow::event(event);
}
