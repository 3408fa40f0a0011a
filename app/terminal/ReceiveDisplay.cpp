// SPDX-License-Identifier: GPL-3.0-or-later
// The receive display: each chunk handed to the receive stream in the view the boxes choose;
// its Clear button and mode boxes.
#include "Main.h"

#include "ReceiveStream.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

ReceiveView TfrmMain::ChosenView() const {
    const bool text = checkAsc->isChecked();
    ReceiveView view{text, text && checkN->isChecked(), text && menuAnsiColours->isChecked()};
    view.lineEndsOnly = text && menuLineEndsOnly->isChecked();
    view.rowsAtPause = menuRowsAtPause->isChecked();
    view.showSent = menuShowSent->isChecked();
    return view;
}

void TfrmMain::ChosenViewChanged() {
    session->SetView(ChosenView());
}

void TfrmMain::ShowHeldCharacter(bool final) {
    session->Stream().ReleaseHeld(final);
}

void TfrmMain::btnClearClick() {
    session->Stream().Clear();
    if (terminal)
        terminal->Clear();
}

void TfrmMain::DropHeldBytes() {
    session->Stream().DropHeld();
}

void TfrmMain::checkNClick() {
    if (checkN->isChecked())
        checkAsc->setChecked(true);
}

void TfrmMain::checkAscClick() {
    // What came in the old view is shown in it, where it came, before the new view begins.
    ShowHeldCharacter(true);
    EndColours();
    if (!checkAsc->isChecked())
        checkN->setChecked(false);
    FollowHexRowsChoice();
}
