// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the command field as hex pairs or text (with the chosen line end), with or without
// the chosen check.
#include "Main.h"

#include "CommandEncoding.h"
#include "ControlCaptions.h"
#include "LocaleCodec.h"
#include "ModalBoxes.h"
#include "UpperCaseLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

namespace {
// The bytes a text command ends with, by TfrmMain::LineEnd.
constexpr const char* kLineEndBytes[] = {"", "\r", "\n", "\r\n"};
} // namespace

void TfrmMain::SetTextLineEnd(LineEnd end) {
    textLineEnd = end;
    if (terminal)
        terminal->SetReturnBytes(TerminalReturnBytes());
    LineEnd1[int(end)]->setChecked(true);
    const ControlCaptions& captions = ControlCaptionsFor(languageCode);
    checkSasc->setToolTip(QString::fromUtf8(captions.lineEndTip)
                              .arg(QString::fromUtf8(captions.lineEndNames[int(end)])));
    checkSasc->setAccessibleDescription(checkSasc->toolTip());
}

void TfrmMain::SetCheckKind(CheckKind kind) {
    checkKind = kind;
    CheckKind1[int(kind)]->setChecked(true);
    const ControlCaptions& captions = ControlCaptionsFor(languageCode);
    const QString name = QString::fromUtf8(captions.checkKindNames[int(kind)]);
    checkEcc->setToolTip(QString::fromUtf8(captions.checkTip).arg(name));
    checkEcc->setAccessibleName(QString::fromUtf8(captions.checkName).arg(name));
    checkEcc->setAccessibleDescription(checkEcc->toolTip());
}

void TfrmMain::btnSendClick() {
    // While the command repeats, the button stops it.
    if (repeating) {
        StopRepeat();
        return;
    }
    // The button is greyed while a file goes; a click that comes all the same sends nothing,
    // so that no command lands between two pieces of the file.
    if (fileSend)
        return;
    if (!SendCommand())
        ModalBoxes::ShowMessage(RefusedCommandText());
    else {
        commandHistory.Add(edtCmd->text());
        ConfigurationChanged(); // the history is kept
    }
}

void TfrmMain::RecallCommand(bool older) {
    if (const std::optional<QString> recalled =
            older ? commandHistory.Older(edtCmd->text()) : commandHistory.Newer())
        edtCmd->setText(*recalled);
}

QString TfrmMain::RefusedCommandText() const {
    const bool english = languageCode == English;
    const QString text = edtCmd->text();
    const QString howHex = english ? QStringLiteral(": type hex pairs such as 59 48 01 FE, or tick "
                                                    "ASC to send the text as it is.")
                                   : QStringLiteral("：请输入十六进制字节对（如 59 48 01 FE），"
                                                    "或勾选 ASC 按文本发送。");
    QString why;
    const QByteArray bytes = LocaleCodec::FromQString(text);
    const int32_t faultAt = checkSasc->isChecked() ? -1 : HexTextFaultAt(bytes.constData());
    if (text.isEmpty()) {
        why = english ? QStringLiteral("The command is empty") : QStringLiteral("命令为空");
        if (checkSasc->isChecked())
            why += english ? QStringLiteral(".") : QStringLiteral("。");
        else
            why += howHex;
    } else if (faultAt >= bytes.size()) {
        why = english ? QStringLiteral("The last pair has only one digit")
                      : QStringLiteral("最后一个字节只有一位数字");
        why += howHex;
    } else if (faultAt >= 0) {
        // The column as the field shows it: the characters before the fault, not its bytes.
        const qsizetype column = LocaleCodec::ToQString(bytes.left(faultAt)).size();
        const QChar c = column < text.size() ? text[column] : QChar(u'?');
        const QString shown = c == QLatin1Char(' ')
                                  ? (english ? QStringLiteral("a space") : QStringLiteral("空格"))
                              : c == QLatin1Char('\t')
                                  ? (english ? QStringLiteral("a tab") : QStringLiteral("制表符"))
                                  : QStringLiteral("\u201C%1\u201D").arg(c);
        why = (english ? QStringLiteral("Column %1 (%2) is not a hex digit")
                       : QStringLiteral("第 %1 列（%2）不是十六进制数字"))
                  .arg(column + 1)
                  .arg(shown);
        why += howHex;
    } else {
        why =
            english
                ? QStringLiteral("The command is longer than %1 bytes.").arg(TComPort::kParseLimit)
                : QStringLiteral("命令超过 %1 字节。").arg(TComPort::kParseLimit);
    }
    // The program's own words first, as they always stood; then what is wrong and what to do.
    return QStringLiteral("命令串无效\n\n") + why;
}

std::optional<int32_t> TfrmMain::SendCommand() {
    const uint8_t checkByteFlag = checkEcc->isChecked() ? 1 : 0;
    QByteArray text = LocaleCodec::FromQString(edtCmd->text());
    // The line end belongs to the command: counted, and under the check. An empty
    // command stays invalid, line end or not.
    if (checkSasc->isChecked() && !text.isEmpty())
        text += kLineEndBytes[int(textLineEnd)];
    const std::optional<int32_t> sent =
        session->SendCommand(text.constData(), checkSasc->isChecked(), checkByteFlag, checkKind);
    ShowCount(labelSend, session->SentCount());
    return sent;
}
