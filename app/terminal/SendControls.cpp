// Sending the command field, clearing the pane, resetting the counters, and the About box.
#include "Main.h"

#include "LocaleCodec.h"
#include "ModalBoxes.h"
#include "ReceivePane.h"
#include "UpperCaseLineEdit.h"

#include <QCheckBox>
#include <QLabel>

void TfrmMain::btnSendClick() {
    const uint8_t checkByteFlag = checkEcc->isChecked() ? 1 : 0;
    const QByteArray text = LocaleCodec::FromQString(edtCmd->text());
    const int32_t sent = checkSasc->isChecked() ? port.SendText(text.constData(), checkByteFlag)
                                                : port.SendHex(text.constData(), checkByteFlag);
    txTotal = int32_t(uint32_t(txTotal) + uint32_t(sent));
    ShowCount(labelSend, txTotal);
}

void TfrmMain::btnClearClick() {
    pane->Clear();
    partialCharacter.clear();
}

void TfrmMain::cmdClsClick() {
    rxTotal = 0;
    txTotal = 0;
    ShowCount(labelRev, 0);
    ShowCount(labelSend, 0);
}

void TfrmMain::About1Click() {
    ModalBoxes::ShowOwnerless(
        QStringLiteral("About"),
        QStringLiteral("本软件业余时间所写,无法保证本软件的可靠性。使用中，出现任何问题! "
                       "概不负责！发现Bug,及时通知！尽可能的进行更正！"),
        QMessageBox::NoIcon);
}
