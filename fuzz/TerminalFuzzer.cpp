// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal screen against itself: a board's bytes fed whole and fed in reads cut anywhere,
// with a resize at a place of the input's choosing, give the same screen, the same rows
// scrolled off and the same cursor; every row is text the pane can take (no line break, no
// control character) with its styles in order inside it.
#include "TerminalScreen.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    std::abort();
}

struct Cuts {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    }
};

void check(const TerminalRow& row) {
    for (const QChar c : row.text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            fail("a row holds a control character");
    qsizetype last = -1;
    for (const CellStyle::Run& run : row.styles) {
        if (run.index <= last || run.index >= row.text.size())
            fail("a style run out of order or past its row");
        last = run.index;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 8192)
        return 0;
    const int rows = 1 + data[0] % 40;
    const int columns = 1 + data[1] % 120;
    Cuts cuts{data[2]};
    const size_t resizeAt = data[3] * (size - 5) / 256;
    const int newRows = 1 + data[4] % 30;
    const char* bytes = reinterpret_cast<const char*>(data + 5);
    const size_t count = size - 5;

    TerminalScreen whole(rows, columns), cut(rows, columns);
    std::deque<TerminalRow> offWhole, offCut;
    whole.Feed(bytes, resizeAt);
    whole.Resize(newRows, columns);
    whole.Feed(bytes + resizeAt, count - resizeAt);
    for (TerminalRow& row : whole.TakeScrolledOff())
        offWhole.push_back(std::move(row));
    for (size_t at = 0; at < count;) {
        size_t length = std::min<size_t>(1 + cuts.Next(16), count - at);
        if (at < resizeAt && at + length > resizeAt)
            length = resizeAt - at;
        if (at == resizeAt)
            cut.Resize(newRows, columns);
        cut.Feed(bytes + at, length);
        at += length;
        for (TerminalRow& row : cut.TakeScrolledOff())
            offCut.push_back(std::move(row));
    }
    if (resizeAt == count)
        cut.Resize(newRows, columns);
    for (TerminalRow& row : cut.TakeScrolledOff())
        offCut.push_back(std::move(row));
    if (offWhole != offCut)
        fail("the rows scrolled off depend on where the bytes were cut");
    if (whole.Rows() != newRows || cut.Rows() != newRows)
        fail("the screen is not the size it was given");
    for (int row = 0; row < newRows; ++row) {
        const TerminalRow shown = whole.Row(row);
        if (!(shown == cut.Row(row)))
            fail("the screen depends on where the bytes were cut");
        check(shown);
    }
    for (const TerminalRow& row : offWhole)
        check(row);
    const TerminalScreen::Cursor a = whole.CursorAt(), b = cut.CursorAt();
    if (a.row != b.row || a.column != b.column || a.visible != b.visible)
        fail("the cursor depends on where the bytes were cut");
    if (a.row < 0 || a.row >= newRows || a.column < 0 || a.column > whole.Columns())
        fail("the cursor is off the screen");
    return 0;
}
