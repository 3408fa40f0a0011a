// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the command field as hex pairs or text, with or without the check byte.
#include "Main.h"

#include "LocaleCodec.h"
#include "ModalBoxes.h"
#include "UpperCaseLineEdit.h"

#include <QCheckBox>
#include <QLabel>

void TfrmMain::btnSendClick() {
    const uint8_t checkByteFlag = checkEcc->isChecked() ? 1 : 0;
    const QByteArray text = LocaleCodec::FromQString(edtCmd->text());
    const std::optional<int32_t> sent = checkSasc->isChecked()
                                            ? port.SendText(text.constData(), checkByteFlag)
                                            : port.SendHex(text.constData(), checkByteFlag);
    if (!sent)
        ModalBoxes::ShowMessage(QStringLiteral("命令串无效"));
    txTotal = int32_t(uint32_t(txTotal) + uint32_t(sent.value_or(0)));
    ShowCount(labelSend, txTotal);
}
