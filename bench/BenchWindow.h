// The real main window in a temporary executable folder, with a virtual board on COM1.
#pragma once

#include "Board.h"
#include "Main.h"

#include <QTemporaryDir>
#include <memory>

struct BenchWindow {
    QTemporaryDir folder;
    Board board;
    std::unique_ptr<TfrmMain> window;

    // `baud` goes into the rate box; the window is shown so that it paints as a user sees it.
    explicit BenchWindow(int baud);
    ~BenchWindow();
};
