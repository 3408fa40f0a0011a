// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the command again and again: every period, counted from the last send, once the
// line has taken the one before. Stopped by Send, OFF, a failed send or a changed command.
#include "Main.h"

#include "ModalBoxes.h"
#include "RepeatPeriod.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

void TfrmMain::RepeatEvery1Click() {
    const bool english = languageCode == English;
    ModalBoxes::AskText(
        english ? QStringLiteral("Repeat every") : QStringLiteral("重复发送"),
        english ? QStringLiteral("Send the command again every (10 ms to 1 d; ms, s, min, h, d):")
                : QStringLiteral("每隔多久发送一次命令（10 ms 至 1 d；单位 ms、s、min、h、d）："),
        RepeatPeriod::Format(repeatPeriodMs),
        [english](const QString& text) {
            if (RepeatPeriod::Parse(text))
                return QString();
            return english
                       ? QStringLiteral("Not a period from 10 ms to 1 d, such as 500 ms or 2 s.")
                       : QStringLiteral("不是 10 ms 至 1 d 之间的时间，例如 500 ms 或 2 s。");
        },
        [this](const QString& text) {
            if (const std::optional<qint64> period = RepeatPeriod::Parse(text))
                StartRepeat(*period);
        });
}

void TfrmMain::StartRepeat(qint64 periodMs) {
    repeatPeriodMs = periodMs;
    if (!Port().IsOpen())
        return; // switched OFF while the box was open: nothing to repeat on
    repeatTimer.setInterval(int(periodMs));
    repeating = true;
    repeatCount = 0;
    // The first send goes now, as a click on Send would; the next one a period after it.
    repeatDue = true;
    if (Port().IsOpen() && !fileSend && Port().CanSend())
        SendRepeated();
    ShowRepeatState();
    session->PassSoon(); // a send still due waits for the line
}

void TfrmMain::StopRepeat() {
    if (!repeating)
        return;
    repeating = false;
    repeatDue = false;
    repeatTimer.stop();
    btnSend->setEnabled(Port().IsOpen() && Port().CanSend());
    ShowRepeatState();
    session->PassSoon();
}

void TfrmMain::RepeatPeriodEnded() {
    // The pass that follows sends it, once the line is free and no file is on its way: nothing
    // goes between two pieces of a file, and a failure is met where a pass meets it.
    repeatDue = true;
    session->PassSoon();
}

void TfrmMain::SendRepeated() {
    repeatDue = false;
    const std::optional<int32_t> sent = SendCommand();
    if (!sent) {
        StopRepeat();
        ModalBoxes::ShowMessage(RefusedCommandText());
        return;
    }
    if (*sent == 0) {
        StopRepeat(); // the port said why, in its box
        return;
    }
    ++repeatCount;
    repeatTimer.start();
    ShowRepeatState();
}

void TfrmMain::ShowRepeatState() {
    const bool english = languageCode == English;
    QString tip;
    if (repeating) {
        const QString period = RepeatPeriod::Format(repeatPeriodMs);
        tip = english ? QStringLiteral("Repeating every %1: %2 sent. Click to stop.")
                            .arg(period)
                            .arg(repeatCount)
                      : QStringLiteral("每隔 %1 重复发送：已发送 %2 次。单击停止。")
                            .arg(period)
                            .arg(repeatCount);
        // The yellow field beside the command and the button shows the count.
        Edit1->setText(QString::number(repeatCount));
    } else {
        tip = english ? QStringLiteral("Send the command (Ctrl+Return)")
                      : QStringLiteral("发送命令 (Ctrl+Return)");
        Edit1->clear();
    }
    Edit1->setToolTip(repeating ? tip : QString());
    btnSend->setToolTip(tip);
    btnSend->setAccessibleDescription(tip);
    RepeatEvery1->setText(english ? QStringLiteral("Repeat every…")
                                  : QStringLiteral("每隔…重复发送"));
}
