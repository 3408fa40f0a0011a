// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal view: chosen on the pane's menu, it takes the receive pane's and its rulers'
// place; the port's reads go to its screen as well, and its keys to the board through the
// session's sender. The receive pane and the logs go on as before behind it.
#include "Main.h"

#include "FindBar.h"

#include <QAction>
#include <QPlainTextEdit>

void TfrmMain::FollowTerminalChoice() {
    const bool on = menuTerminalView->isChecked();
    if (on == TerminalViewOn())
        return;
    const bool hadFocus = ShownPane()->hasFocus();
    ShownFindBar()->hide();
    if (on) {
        terminal = std::make_unique<TerminalPane>(
            termMemo, [this](QByteArrayView bytes) { session->SendTyped(bytes); });
        terminal->SetReturnBytes(TerminalReturnBytes());
        session->AddListener(terminal.get());
    } else {
        session->RemoveListener(terminal.get());
        terminal.reset();
        termMemo->clear();
    }
    // The menus name the keys that work where the focus is: Ctrl+F is the board's there.
    const QKeySequence find(QKeySequence::Find), findHere(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    menuFind->setShortcuts(on ? QList<QKeySequence>{findHere, find}
                              : QList<QKeySequence>{find, findHere});
    termMemo->setVisible(on);
    mem->setVisible(!on);
    // The rulers number the receive pane's columns and rows, which the terminal does not have.
    const bool rulers = !on && mem->FontPixelSize() == kPaneFontSize;
    Memo2->setVisible(rulers);
    Memo1->setVisible(rulers);
    if (hadFocus || on)
        ShownPane()->setFocus();
}

QByteArray TfrmMain::TerminalReturnBytes() const {
    static constexpr const char* kReturn[] = {"\r", "\r", "\n", "\r\n"};
    return QByteArray(kReturn[int(textLineEnd)]);
}
