// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a temporary executable folder, with a virtual board on COM1.
#pragma once

#include "Board.h"
#include "Ser2Net.h"
#include "TestWindow.h"

#include <QTemporaryDir>
#include <memory>

struct BenchWindow {
    QTemporaryDir folder;
    Board board;
    std::unique_ptr<Ser2Net> server; // with `network`: ser2net between the board and COM1
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<WindowUnderTest> seen; // its controls, by their names

    // `baud` goes into the rate box; the window is shown so that it paints as a user sees it.
    // With `network`, COM1 is the board behind ser2net on loopback ("rfc2217://").
    explicit BenchWindow(int baud, bool network = false);
    ~BenchWindow();
};
