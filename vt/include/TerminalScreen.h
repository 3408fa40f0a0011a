// SPDX-License-Identifier: GPL-3.0-or-later
// TerminalScreen: a VT100/xterm screen driven by libvterm: what a board's bytes draw (cursor
// moves, erase, insert and delete, scrolling regions, the alternate screen, colours and
// attributes, wrap, tabs, UTF-8), the rows that scroll off its top, and the bytes a terminal
// sends back (keys, answers to the board's queries).
#pragma once

#include "CellStyle.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// One row as text: each cell's characters (a wide character once, for its two cells), the
// blanks after the last drawn cell left out unless they are coloured; and its styles.
using TerminalRow = CellStyle::Row;

// What the screen asks of its owner; every call may do nothing. Called from within the call
// that caused it (Feed, a key).
class TerminalListener {
  public:
    virtual ~TerminalListener() = default;
    // Bytes the terminal sends to the board: a key, a paste, an answer to a query.
    virtual void Answer(const char* bytes, size_t count) { (void)bytes, (void)count; }
    // The board rang the bell.
    virtual void Bell() {}
};

// Keys that are not text, as a terminal sends them (escape sequences, DEL, CR).
enum class TerminalKey {
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// Modifiers held with a key.
enum TerminalModifier : int { kNoModifier = 0, kShift = 1, kAlt = 2, kControl = 4 };

// The window's thread. Every call returns at once: its cost is that of the bytes given and of
// the screen's cells.
class TerminalScreen {
  public:
    // Columns a screen has at least: libvterm 0.1.4 writes past a row of one column when a
    // wide character comes (a crash a board's bytes could cause).
    static constexpr int kFewestColumns = 2;

    TerminalScreen(int rows, int columns);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Told of answers and the bell from now on; nullptr: nobody.
    void SetListener(TerminalListener* listener) { this->listener = listener; }

    // The board's bytes, in UTF-8; a sequence or character cut between calls goes on at the
    // next. Bytes that are no UTF-8 show as U+FFFD, the same however the calls cut them.
    void Feed(const char* bytes, size_t count);
    // The screen becomes `rows` by `columns` (at least 1 by kFewestColumns); the rows that no
    // longer fit
    // at the top scroll off.
    void Resize(int rows, int columns);
    int Rows() const { return rows; }
    int Columns() const { return columns; }
    // Back to a blank screen at its first state (colours, modes, the main screen).
    void Reset();

    // The screen's row `row` (0 the top).
    TerminalRow Row(int row) const;
    // The rows that scrolled off the top since the last call, oldest first: the scroll-back's
    // new lines. The alternate screen (a full-screen program's) scrolls none off.
    std::deque<TerminalRow> TakeScrolledOff();
    // Something on the screen changed since the last ChangesSeen (a cell, the cursor).
    bool Changed() const { return changed; }
    void ChangesSeen() { changed = false; }

    struct Cursor {
        int row = 0;
        int column = 0;
        bool visible = true;
    };
    // Always on the screen (libvterm 0.1.4 may leave it above a screen made shorter).
    Cursor CursorAt() const;
    // A full-screen program has the alternate screen.
    bool OnAlternateScreen() const { return alternate; }

    // A key or a character typed: its bytes go to the listener's Answer.
    void Type(TerminalKey key, int modifiers = kNoModifier);
    void Type(char32_t character, int modifiers = kNoModifier);
    // Text pasted: its bytes go to the listener's Answer, marked as a paste where the board's
    // program asked for that (bracketed paste).
    void Paste(const QString& text);

  private:
    struct Callbacks;
    // Whole UTF-8 characters of `bytes` into `out`, each byte of a broken one as U+FFFD; a
    // character still coming waits in `pending`.
    void TakeCharacters(const char* bytes, size_t count, std::string& out);
    // Whether a byte (an ASCII or control character) or a longer character goes on to
    // libvterm; follows the escape sequence it is in.
    bool KeepsByte(uint8_t b);
    bool KeepsCharacter(bool csiStart);
    TerminalRow RowOf(const void* cells, int count) const;

    struct VTerm* vt = nullptr;
    struct VTermScreen* screen = nullptr;
    TerminalListener* listener = nullptr;
    int rows = 0;
    int columns = 0;
    std::deque<TerminalRow> scrolledOff;
    Cursor cursor;
    bool alternate = false;
    bool changed = true;
    std::string pending;  // a character's first bytes, cut at the end of the last Feed
    int pendingNeeds = 0; // continuation bytes it still needs
    uint8_t nextLow = 0x80, nextHigh = 0xbf; // the range its next byte must be in
    // Where the bytes given are in an escape sequence, and a control sequence's arguments.
    enum class Sequence { Text, Escape, EscapeIntermediate, Csi };
    Sequence sequence = Sequence::Text;
    int separators = 0;
    static constexpr int kMostArguments = 16; // libvterm's own limit
    int digits = 0;                           // of the argument in hand
    static constexpr int kMostDigits = 4;     // 9999: more than any screen's rows or columns
};
