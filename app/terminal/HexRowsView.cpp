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
    const bool on = menuHexWithText->isChecked() && !textView;
    if (on == hexRowsOn)
        return;
    hexRowsOn = on;
    RestartHexRows();
}

void TfrmMain::RestartHexRows() {
    if (!hexRows.Shown().isEmpty())
        pane->StartNewLine(QString(), true);
    hexRows.Restart();
}

void TfrmMain::ShowHexRows(const uint8_t* bytes, uint32_t count) {
    try {
        // The partial row at the pane's end gives way to the rows that now take its bytes.
        // Where something came after it, it stays, and its row goes on below.
        bool continues = false;
        if (!hexRows.Shown().isEmpty()) {
            continues = pane->ReplaceTail(hexRows.Shown(), QString(), true);
            if (!continues)
                hexRows.KeepShown();
        }
        const QString rows = hexRows.Take(bytes, count);
        if (continues)
            pane->ContinueLastLine(rows, true);
        else
            pane->StartNewLine(rows, true);
    } catch (...) {
        pane->Clear();
        hexRows.Restart();
    }
}
