// SPDX-License-Identifier: GPL-3.0-or-later
// What takes what is typed or pasted in the pane instead of the pane itself: a terminal's
// screen, whose keys go to the board.
#pragma once

#include <QString>

class QKeyEvent;

// The window's thread, from the pane's event handlers; nothing here may wait.
class PaneTyping {
  public:
    virtual ~PaneTyping() = default;
    // A key pressed in the pane: true when it was taken (the pane does nothing with it).
    virtual bool Key(QKeyEvent* event) = 0;
    // A key that the window's shortcuts must leave to the pane (Ctrl+letter is the board's).
    virtual bool Overrides(const QKeyEvent* event) const = 0;
    // Text an input method committed, or a paste's text.
    virtual void Text(const QString& text) = 0;
    virtual void Pasted(const QString& text) = 0;
};
