// SPDX-License-Identifier: GPL-3.0-or-later
// The port settings row: the port lists and their marks of present devices, the ON/OFF toggle
// and reopening on a change.
#include "Main.h"

#include "DeviceNames.h"
#include "DevicePresence.h"
#include "FileSending.h"
#include "MsTime.h"
#include "Palette.h"
#include "PortList.h"
#include "WholeNumber.h"
#include "WindowThreadCall.h"

#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

namespace {
void showToggle(QPushButton* button, bool on) {
    button->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetRoleColour(button, {QPalette::ButtonText}, on ? QColor(0, 128, 0) : QColor(255, 0, 0));
}

// The device a port entry stands for, looked at now.
struct PortDevice {
    bool present = false;
    QString description; // "/dev/ttyUSB0 - FT232R USB UART - A50285BI", or "(no device)"
};

PortDevice portDevice(int portNumber, const std::string& portsFolder) {
    const std::string path = ResolveDevicePath(ComDeviceName(portNumber), portsFolder);
    if (path.empty())
        return {false, QStringLiteral("(no device)")};
    const DevicePresence presence = ProbeDevice(path);
    return {presence.present, QString::fromStdString(DescribeDevice(presence))};
}
} // namespace

void TfrmMain::FillPortLists() {
    for (QComboBox* list : {cboComN, cboAvrcom}) {
        for (int n = 1; n <= kPortNames; ++n)
            list->addItem(QStringLiteral("Com%1").arg(n));
        list->setCurrentIndex(-1);
        connect(static_cast<PortList*>(list), &PortList::PopupAboutToShow, this,
                &TfrmMain::MarkPresentDevices);
    }
    MarkPresentDevices();
    // Looked at again when chosen: a board may have been linked into ports/ since the start.
    connect(cboComN, &QComboBox::currentIndexChanged, this, [this] { ShowChosenDevice(); });
}

void TfrmMain::ShowChosenDevice() {
    const int index = cboComN->currentIndex();
    cboComN->setToolTip(index < 0 ? QString()
                                  : portDevice(index + 1, Port().PortsFolder()).description);
    UpdateLineControls(); // a tcp:// entry has no lines
}

void TfrmMain::MarkPresentDevices() {
    // Each device is looked at once; both lists show the same ports.
    const std::string portsFolder = Port().PortsFolder();
    for (int n = 1; n <= kPortNames; ++n) {
        const PortDevice device = portDevice(n, portsFolder);
        for (QComboBox* list : {cboComN, cboAvrcom}) {
            QFont bold = list->font();
            bold.setBold(true);
            list->setItemData(n - 1, device.present ? QVariant(bold) : QVariant(), Qt::FontRole);
            list->setItemData(n - 1, device.description, Qt::ToolTipRole);
        }
    }
    // The box's own tooltip names what the chosen entry stands for now, as switching ON will.
    const int chosen = cboComN->currentIndex();
    cboComN->setToolTip(chosen < 0 ? QString()
                                   : cboComN->itemData(chosen, Qt::ToolTipRole).toString());
}

void TfrmMain::cmdComClick() {
    SwitchPort(!portOpen);
}

TComPort::OpenStart TfrmMain::OpenChosenPort(bool purgeInput) {
    const int baud = ParseWholeNumber(cboRate->currentText(), 9600);
    const int dataBits = ParseWholeNumber(cboN->currentText(), 8);
    const int stopBits = cboStop->currentIndex();
    const int parity = cboEven->currentIndex();
    openedPath =
        ResolveDevicePath(ComDeviceName(cboComN->currentIndex() + 1), Port().PortsFolder());
    QPointer<TfrmMain> window(this);
    return Port().StartOpen(cboComN->currentIndex() + 1, 0, uint32_t(baud), dataBits, stopBits,
                            parity, purgeInput, [window] {
                                CallOnWindowThread([window] {
                                    if (window)
                                        window->PortOpenEnded();
                                });
                            });
}

void TfrmMain::PortOpenEnded() {
    if (!openUnderWay)
        return;
    std::optional<bool> opened;
    {
        // A reopen attempt's failure shows no box and no line.
        const QScopedValueRollback quiet(lookingForBoard, lookingForBoard || openUnderWay->reopen);
        opened = Port().FinishOpen();
    }
    if (!opened)
        return; // another open's, or one given up
    const OpenUnderWay ended = *std::exchange(openUnderWay, std::nullopt);
    if (ended.reopen)
        ReopenEnded(*opened, ended.startMs);
    else
        SwitchedOn(*opened, ended.wasOpen, ended.unsent);
}

void TfrmMain::LogOff(const QString& unsent) {
    sessionLog->Switched(QStringLiteral("OFF ") + cboComN->currentText() + unsent,
                         QDateTime::currentMSecsSinceEpoch());
}

QString TfrmMain::TakeBackUnsent() {
    const uint64_t unsent = Port().TakeDroppedByLastClose();
    if (unsent == 0)
        return QString();
    session->UncountSent(unsent);
    if (fileSend)
        fileSend->sent -= std::min<uint64_t>(fileSend->sent, unsent);
    ShowCount(labelSend, session->SentCount());
    return QStringLiteral(" (%1 bytes not sent)").arg(unsent);
}

void TfrmMain::SwitchPort(bool on) {
    session->PassSoon();                  // once the switch is done: Send as the line now stands
    const bool wasOpen = Port().IsOpen(); // a reopen: a failure switches the port off
    // An open still on its way is given up; the session before it, if any, still ends here.
    const std::optional<OpenUnderWay> givenUp = std::exchange(openUnderWay, std::nullopt);
    // The port closes first, and everything read while it was ON is shown and logged before
    // anything the switch says. What the close dropped unsent is not counted as sent.
    Port().Close();
    ShowEverythingRead();
    const QString unsent = givenUp && !givenUp->reopen ? givenUp->unsent : TakeBackUnsent();
    const bool sessionEnds = wasOpen || (givenUp && !givenUp->reopen && givenUp->wasOpen);
    // A file on its way stops with the port: what the port kept of it was dropped.
    EndFileSend(on && wasOpen ? SendEnd::Reopened : SendEnd::SwitchedOff);
    portOpen = on;
    if (waitingForBoard)
        StopWaitingForBoard();
    // A switch takes the rate the box shows now: a typed one waiting for its pause is taken.
    if (rateTyping)
        rateTyping->stop();
    loggedFailure.clear(); // a new session's failure is a line of its own
    // The start of a character cut at the end of the last session never gets its rest, and
    // the hex rows begin again with the next.
    DropHeldBytes();
    RestartHexRows();
    // A pulse or break does not outlive its session; the open sets the lines as the boxes say.
    EndLinePulses();
    if (!portOpen) {
        StopRepeat();
        showToggle(cmdCom, false);
        Port().Close();
        UpdateLineControls();
        UpdateSendFileItem();
        // A switch ON given up before its port opened had no ON line: it has no OFF line.
        const bool neverOn = givenUp && !givenUp->reopen && !givenUp->wasOpen;
        if (sessionLog && !neverOn)
            LogOff(unsent);
        return;
    }
    // ON shows while the port opens, and stays ON behind an error box until it closes.
    showToggle(cmdCom, true);
    ShowChosenDevice();
    const TComPort::OpenStart start = OpenChosenPort();
    if (start == TComPort::OpenStart::Pending) {
        // A network port: the window answers while it opens, and OFF gives it up.
        openUnderWay = OpenUnderWay{false, sessionEnds, unsent, int64_t(MonotonicMsTime())};
        session->Stream().LineEnded();
        UpdateLineControls();
        UpdateSendFileItem();
        return;
    }
    SwitchedOn(start == TComPort::OpenStart::Opened, sessionEnds, unsent);
}

void TfrmMain::SwitchedOn(bool opened, bool wasOpen, const QString& unsent) {
    session->PassSoon();
    if (!opened) {
        showToggle(cmdCom, false);
        Port().Close();
        portOpen = false;
        StopRepeat();
        if (sessionLog && wasOpen)
            LogOff(unsent);
    } else if (sessionLog) {
        if (!unsent.isEmpty()) // a reopen that dropped bytes says so, as OFF would
            LogOff(unsent);
        sessionLog->Switched(QStringLiteral("ON ") + DescribePort(),
                             QDateTime::currentMSecsSinceEpoch());
    }
    session->Stream().LineEnded();
    UpdateLineControls();
    UpdateSendFileItem();
    // The keys are the board's once the line is open: the toggle clicked keeps no focus, where
    // a Space would switch the port OFF again.
    if (terminal && opened && cmdCom->hasFocus())
        termMemo->setFocus();
}

void TfrmMain::PortSettingChange() {
    // While the board is away, the reopen takes the row as it then stands, another COM name
    // included.
    if (waitingForBoard && cboComN->currentIndex() != lostComIndex) {
        lostComIndex = cboComN->currentIndex();
        lostPath = ResolveDevicePath(ComDeviceName(lostComIndex + 1), Port().PortsFolder());
    }
    if (portOpen && !closing && !waitingForBoard)
        SwitchPort(true);
}
