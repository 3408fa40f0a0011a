// SPDX-License-Identifier: GPL-3.0-or-later
// "Hex with text beside": the hex view in rows of sixteen bytes as `hexdump -C` prints them.
#include "Main.h"

#include <QAction>
#include <QCheckBox>

void TfrmMain::menuHexWithTextClick() {
    pane->Flush(); // lines already waiting keep the look they came with
    FollowHexRowsChoice();
}

void TfrmMain::FollowHexRowsChoice() {
    const bool textView = checkAsc->isChecked();
    menuHexWithText->setEnabled(!textView);
    menuRowsAtPause->setEnabled(menuHexWithText->isChecked() && !textView);
    menuLineEndsOnly->setEnabled(textView);
    session->Stream().ShowHexRows(menuHexWithText->isChecked() && !textView);
}

void TfrmMain::RestartHexRows() {
    session->Stream().RestartHexRows();
}
