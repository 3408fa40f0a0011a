// SPDX-License-Identifier: GPL-3.0-or-later
// A board that went away while ON comes back without a click: the port closes, the window
// says so in the pane and the log, looks for the same device or server twice a second, and
// opens it again with the same settings once it is there.
#include "Main.h"

#include "DeviceNames.h"
#include "MsTime.h"
#include "NetworkPort.h"
#include "Palette.h"
#include "ServerProbe.h"
#include "SystemError.h"
#include "WindowThreadCall.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <sys/stat.h>

namespace {
// How long a look at a network server may wait for its connection, on a thread of the pool.
constexpr std::chrono::milliseconds kServerProbeWait{1000};
} // namespace

bool TfrmMain::BoardLost(const SystemFailure& failure) {
    if (!ReopenWhenBack1->isChecked() || !session->InPass() || !portOpen || !Port().IsOpen() ||
        waitingForBoard)
        return false;
    waitingForBoard = true;
    // What the COM name led to when it opened: only that comes back. By now a link in ports/
    // may be gone, and the name fall back to a device of its own (Com1: /dev/ttyS0): another
    // board.
    lostPath = openedPath;
    lostComIndex = cboComN->currentIndex();
    StopRepeat();
    DropHeldBytes();
    // The failure is reported from inside a call of the port, which may still use its line
    // once the report returns: the port closes just after, from the event loop. Until then
    // the same failure met again is part of this loss (the failure handler leaves it).
    QTimer::singleShot(0, this, [this] {
        if (!waitingForBoard)
            return;
        // The close of a line that is gone may fail too: that is part of the loss.
        const QScopedValueRollback quiet(lookingForBoard, true);
        EndLinePulses();
        Port().Close();
        ShowEverythingRead(); // a last read before the reader stopped
        TakeBackUnsent();     // what the line never took is not counted as sent
        UpdateLineControls();
        session->PassSoon();
    });
    // In the log's own words, as its "ON" and "OFF" lines are, in either caption language.
    ShowPortEvent(QStringLiteral("%1 lost: %2").arg(cboComN->currentText(), FailureText(failure)));
    lastReopenMs = int64_t(MonotonicMsTime());
    reopenIntervalMs = kReopenIntervalMs;
    reopenCheck.start();
    ShowPortToggle();
    UpdateLineControls();
    return true;
}

void TfrmMain::StopWaitingForBoard() {
    waitingForBoard = false;
    reopenCheck.stop();
    ++serverLook; // a look still on its way is no longer asked for
    ShowPortToggle();
}

void TfrmMain::LookForBoard() {
    // At most one open a second, however fast the device comes and goes, and one at a time.
    if (!waitingForBoard || closing || openUnderWay ||
        int64_t(MonotonicMsTime()) - lastReopenMs < reopenIntervalMs)
        return;
    const std::string path =
        ResolveDevicePath(ComDeviceName(cboComN->currentIndex() + 1), Port().PortsFolder());
    if (path.empty() || path != lostPath)
        return;
    if (!IsNetworkAddress(path)) {
        // A look at a device node: the kernel answers at once, nothing waits for a disk.
        struct stat node {};
        if (stat(path.c_str(), &node) == 0)
            TryReopen();
        return;
    }
    // A server is asked on a thread of the pool; its answer comes back as a queued call.
    const std::optional<NetworkPort> address = ParseNetworkPort(path);
    if (!address || serverLookRunning)
        return;
    serverLookRunning = true;
    lastReopenMs = int64_t(MonotonicMsTime());
    const uint64_t look = ++serverLook;
    QPointer<TfrmMain> window(this);
    QThreadPool::globalInstance()->start([window, look, address = *address] {
        const bool takes = ServerTakesConnections(address, kServerProbeWait);
        CallOnWindowThread([window, look, takes] {
            if (!window)
                return;
            window->serverLookRunning = false;
            if (takes && look == window->serverLook && window->waitingForBoard)
                window->TryReopen();
        });
    });
}

void TfrmMain::TryReopen() {
    const int64_t start = int64_t(MonotonicMsTime());
    TComPort::OpenStart opened;
    {
        // A board still away is looked for again; it shows no box and no line.
        const QScopedValueRollback quiet(lookingForBoard, true);
        // What the board says first (its boot banner) is not purged.
        opened = OpenChosenPort(false);
    }
    if (opened == TComPort::OpenStart::Pending)
        openUnderWay = OpenUnderWay{true, false, QString(), start};
    else
        ReopenEnded(opened == TComPort::OpenStart::Opened, start);
}

void TfrmMain::ReopenEnded(bool opened, int64_t startMs) {
    session->PassSoon();
    lastReopenMs = int64_t(MonotonicMsTime());
    if (!opened) {
        const QScopedValueRollback quiet(lookingForBoard, true);
        Port().Close();
        // A server that takes the connection and then answers nothing keeps an attempt going
        // for seconds: the next one comes only after four times as long, so that such a
        // server is asked a fifth of the time at most.
        reopenIntervalMs =
            std::clamp<int64_t>(4 * (lastReopenMs - startMs), kReopenIntervalMs, kLongestReopenMs);
        return;
    }
    StopWaitingForBoard();
    loggedFailure.clear(); // a new loss is a line of its own
    session->Stream().LineEnded();
    // Before what the board says first: the new reader may have read it already.
    ShowPortEvent(QStringLiteral("%1 back").arg(cboComN->currentText()), false);
    UpdateLineControls();
}

void TfrmMain::ShowPortEvent(const QString& text, bool afterWhatWasRead) {
    if (afterWhatWasRead)
        ShowEverythingRead(); // what was read before it comes before it
    EndColours();
    // A text log has it as a line of its own, as it has ON and OFF, not as received text.
    pane->ShowEvent(text, QDateTime::currentMSecsSinceEpoch());
    session->Stream().LineEnded(); // what the board sends next starts a line of its own
}

void TfrmMain::ShowPortToggle() {
    const bool english = languageCode == English;
    QString tip;
    if (waitingForBoard) {
        // Still ON, greyed: the port waits for its board. A click switches it OFF.
        cmdCom->setText(QStringLiteral("ON"));
        SetRoleColour(cmdCom, {QPalette::ButtonText}, QColor(128, 128, 128));
        tip = (english ? QStringLiteral("Waiting for %1 to come back; click to stop (Ctrl+O)")
                       : QStringLiteral("等待 %1 回来；单击停止 (Ctrl+O)"))
                  .arg(cboComN->currentText());
    } else {
        tip = english ? QStringLiteral("Switch the port ON or OFF (Ctrl+O)")
                      : QStringLiteral("打开或关闭串口 (Ctrl+O)");
        if (portOpen)
            SetRoleColour(cmdCom, {QPalette::ButtonText}, QColor(0, 128, 0));
    }
    cmdCom->setToolTip(tip);
    ReopenWhenBack1->setText(english ? QStringLiteral("Reopen when it comes back")
                                     : QStringLiteral("设备回来时重新打开"));
}
