// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's About box.
#include "Main.h"

#include "ModalBoxes.h"

void TfrmMain::About1Click() {
    ModalBoxes::ShowOwnerless(
        QStringLiteral("About"),
        QStringLiteral("本软件业余时间所写,无法保证本软件的可靠性。使用中，出现任何问题! "
                       "概不负责！发现Bug,及时通知！尽可能的进行更正！"),
        QMessageBox::NoIcon);
}
