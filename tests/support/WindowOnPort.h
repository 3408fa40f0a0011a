// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window with a pseudo-terminal linked as ports/COM1, switched ON unless asked
// not to: the set-up of every test that drives the window against a board.
#pragma once

#include "PtyPair.h"
#include "TermiosSettings.h"
#include "TestWindow.h"

struct WindowOnPort : TestWindow {
    enum Start { SwitchedOn, SwitchedOff };
    PtyPair pty; // the board's end of the line

    explicit WindowOnPort(Start start = SwitchedOn);
    // The line settings the window has put on the port.
    RawTermios line() const;
};
