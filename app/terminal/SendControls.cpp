// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the command field as hex pairs or text (with the chosen line end), with or without
// the chosen check.
#include "Main.h"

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
        ModalBoxes::ShowMessage(QStringLiteral("命令串无效"));
}

std::optional<int32_t> TfrmMain::SendCommand() {
    const uint8_t checkByteFlag = checkEcc->isChecked() ? 1 : 0;
    QByteArray text = LocaleCodec::FromQString(edtCmd->text());
    // The line end belongs to the command: counted, and under the check. An empty
    // command stays invalid, line end or not.
    if (checkSasc->isChecked() && !text.isEmpty())
        text += kLineEndBytes[int(textLineEnd)];
    const std::optional<int32_t> sent =
        checkSasc->isChecked() ? port.SendText(text.constData(), checkByteFlag, checkKind)
                               : port.SendHex(text.constData(), checkByteFlag, checkKind);
    txTotal = int32_t(uint32_t(txTotal) + uint32_t(sent.value_or(0)));
    ShowCount(labelSend, txTotal);
    return sent;
}
