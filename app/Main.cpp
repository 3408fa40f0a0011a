// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain: construction, start-up, what the session tells the window, repaint pacing and the
// orderly close.
#include "Main.h"

#include "CommErrorBox.h"
#include "ConfigurationWrites.h"
#include "ExecutableFolder.h"
#include "FileSending.h"
#include "ModalBoxes.h"
#include "SettingsFolder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>

TfrmMain::TfrmMain(const WindowOptions& options)
    : configurationStore(std::make_shared<ConfigurationStore>()),
      exeFolder(options.exeFolder.isEmpty() ? ExecutableFolder() : options.exeFolder),
      settingsFolder(SettingsFolder(exeFolder)) {
    BuildDesign();
    NameControls();
    pane = std::make_unique<ReceivePane>(mem);
    session = std::make_unique<PortSession>(*pane);
    session->AddListener(this);
    // A child with a name, as the controls are: tools and tests find it by it.
    logTick = new QTimer(this);
    logTick->setObjectName(QStringLiteral("logTick"));
    logTick->setInterval(LogFile::kFlushIntervalMs);
    BindHandlers();
    // A file on its way takes the port whenever it can send, and no command or repeat goes
    // between its pieces; a due repeat waits for the line.
    fileSource.step = [this](bool lineFree) { return SendFilePass(lineFree); };
    fileSource.holds = [this] { return bool(fileSend); };
    repeatSource.step = [this](bool lineFree) {
        if (!lineFree || !repeatDue)
            return false;
        SendRepeated();
        return true;
    };
    session->AddSendSource(&fileSource);
    session->AddSendSource(&repeatSource);
    // The start of a character held back shows with its frame at the latest.
    pane->SetFrameEndHandler([this] {
        paneFrameWaiting = true;
        session->Stream().ReleaseHeld(false);
        // The count comes with the pane's frame when there is one: a timer of its own would
        // wake the window once more every frame of a stream.
        if (countRefresh.isActive()) {
            countRefresh.stop();
            ShowCount(labelRev, session->ReceivedCount());
        }
    });
    Port().SetPortsFolder((settingsFolder + QStringLiteral("/ports")).toStdString());
    repaintLater.setSingleShot(true);
    connect(&repaintLater, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    countRefresh.setSingleShot(true);
    countRefresh.setInterval(kRepaintIntervalMs);
    connect(&countRefresh, &QTimer::timeout, this,
            [this] { ShowCount(labelRev, session->ReceivedCount()); });
    ModalBoxes::SetMainWindow(this);
    // A port fault is reported at every pass until the port is switched off: its box must
    // leave the toggle that does that within reach.
    ModalBoxes::KeepClear(cmdCom);
    FormCreate();
    // From here on each open port has a reader thread of its own, and the session's passes
    // come as the reader, its timers and the window's handlers ask.
    if (options.passesRunThemselves)
        session->Run();
}

TfrmMain::~TfrmMain() {
    // No reader outlives the window it wakes.
    session->End();
    EndFileSend(SendEnd::WindowClosed); // a window closed by a test without a close event
    FormDestroy();
    session->RemoveListener(this);
    if (terminal)
        session->RemoveListener(terminal.get());
    // The session is destroyed next, closing an open port; the controls go with the base window.
}

void TfrmMain::FormCreate() {
    session->ResetCounts();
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
    FollowHexRowsChoice(); // which of the view's choices apply
    ChosenViewChanged();
    FollowTerminalChoice();
    WatchConfiguration();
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
    // A box or a menu left open would outlive the window: the program would go on without
    // it, the port open and the settings unsaved.
    ModalBoxes::CloseOpenBoxes();
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        event->accept();
        EndSession();
    } else
        event->ignore();
}

void TfrmMain::EndSession() {
    if (session->Ended())
        return;
    // Everything read until the reader stops is shown and logged before the window goes.
    session->End();
    ShowEverythingRead();
    pane->Flush();
    emit SessionEnded();
}

void TfrmMain::Failed(const SystemFailure& failure) {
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
    if (!closing && !(session->InPass() && CommErrorShowing(failure)))
        ShowCommError(failure);
}

void TfrmMain::LineRefused(const RefusedChange& change) {
    LineChangeRefused(change);
}

void TfrmMain::ReadHere(const uint8_t* bytes, uint32_t count) {
    // Not read by the reader, whose tap the raw log has: the raw log is told here.
    if (rawLog)
        rawLog->Received(bytes, count);
}

void TfrmMain::ReceivedCounted() {
    // The window paints once a frame, so the label takes the count once a frame too: setting
    // a label's text re-lays it out, and at every pass that cost more than the rest of it.
    if (!countRefresh.isActive())
        countRefresh.start();
}

void TfrmMain::SenderLooked() {
    // The button is told only of a change: passes come with every read. While a command
    // repeats, Send stays enabled: it is how the repeat is stopped.
    const bool enabled = session->CommandsMayGo() || repeating;
    if (enabled != btnSend->isEnabled())
        btnSend->setEnabled(enabled);
    // Keys typed at the terminal are counted as they go; the label is told only of a change.
    if (terminal && labelSend->text() != QString::number(session->SentCount()))
        ShowCount(labelSend, session->SentCount());
}

void TfrmMain::LinesSettled() {
    UpdateLineControls();
}

void TfrmMain::PassFailed(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        ModalBoxes::ShowCurrentException();
    }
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
