// SPDX-License-Identifier: GPL-3.0-or-later
// The received text as the pane keeps it: lines in large blocks, each block with the index of
// where its lines start. The oldest lines leave a whole block at a time, so nothing that stays
// is ever copied or compacted.
#pragma once

#include "CellStyle.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>

class LineStore {
  public:
    struct Limits {
        // Lines kept at least, and characters (UTF-16 units) kept at most: the oldest block
        // leaves once the lines after it are more than `lines`, or while the characters are
        // more than `chars` (the newest block always stays). So the store holds `lines` lines
        // and up to a block's more, unless they would take more than `chars`.
        qsizetype lines = 1'000'000;
        qsizetype chars = 96 << 20;
        // Characters a block holds; a line longer than that goes on in the next block, as a
        // line of its own marked Continues. A short line that would not fit moves to the next
        // block whole.
        qsizetype blockChars = 1 << 20;
        // Line breaks a block takes at most (rows a wrap makes take a character each, so the
        // characters bound them): empty lines take no characters, and without this a stream
        // of them would grow one block's index for ever.
        qsizetype blockLines = 1 << 16;
    };

    // A line given whole: its text (no '\n') and whether it goes on from the line before.
    struct Row {
        QString text;
        bool continues = false;
    };
    // How text looks from a place on: 0 is the pane's own look (see CellStyle.h for what the
    // other values mean). Kept beside the text, a change where it happens.
    using Style = CellStyle::Style;
    struct StyleRun {
        qsizetype index = 0; // where in the line the style begins
        Style style = 0;
    };

    LineStore() : LineStore(Limits{}) {}
    explicit LineStore(Limits limits);

    // Adds to the last line; each '\n' ends it and starts a new, empty one.
    void Append(QStringView text);
    // Takes the last `count` characters off the last line (at most all of it); what is
    // appended next still has the current style.
    void ChopLast(qsizetype count);
    // Cuts the last line `at` characters into it (0 <= at <= its length); the rest becomes a
    // new last line that goes on from it (the pane wraps a line this way).
    void Wrap(qsizetype at);
    // Lines from `first` on go: `first` is the empty last line, in the pane's own look. At the
    // cost of the lines that go when they are in the newest block (a terminal's screen, given
    // again each frame), of a block otherwise.
    void Truncate(qsizetype first);
    // Lines [first, first + count) become `rows` (not empty); later lines are renumbered. Only
    // the blocks that held those lines are built again: an edit costs a block, not the store.
    void Replace(qsizetype first, qsizetype count, const QList<Row>& rows);
    // Back to one empty line; the numbering goes on.
    void Clear();
    // Text appended from now on has `style`.
    void SetStyle(Style style);
    Style CurrentStyle() const { return style; }
    // The styles of line `number`: the one it begins with at index 0, then each change inside
    // it. Empty when the whole line has style 0.
    QList<StyleRun> Styles(qsizetype number) const;

    // Lines are numbered from the first ever kept: First() is the oldest still here, End()
    // one past the newest (the open last line, empty after a '\n'). Never empty.
    qsizetype First() const { return blocks.front().firstLine; }
    qsizetype End() const { return endLine; }
    qsizetype Count() const { return endLine - First(); }
    // The text of line `number` (First() <= number < End()), without its '\n'. Valid until
    // the next change of the store.
    QStringView Line(qsizetype number) const;
    // Line `number` is the rest of the line before it: wrapped, or cut where a block filled
    // up; for First(), the line's start may have left with the block before.
    bool Continues(qsizetype number) const;

    // Where line `number` starts when the kept lines are counted as one text with one
    // separator after each line (the positions a text field gives); and the line holding
    // `offset` there, with the offset's place in it.
    qsizetype OffsetOf(qsizetype number) const;
    struct Place {
        qsizetype line = 0;
        qsizetype index = 0;
    };
    Place PlaceOf(qsizetype offset) const;
    // The text from `start` to `end` (both kept, start first), a line that goes on from the one
    // before joined to it: what the data made, without the pane's own breaks.
    QString Joined(Place start, Place end) const;
    // The kept text counted that way, the separator after the last line included.
    qsizetype Length() const { return chars + Count(); }

    // Characters kept, and characters reserved for them (the store's memory, besides the
    // line index's four bytes a line).
    qsizetype Chars() const { return chars; }
    qsizetype ReservedChars() const;
    qsizetype Blocks() const { return qsizetype(blocks.size()); }

    // A copy costs a pointer per block: the blocks' text and index are shared until one side
    // changes them, so a copy may be read on another thread while this store goes on.

  private:
    static constexpr uint32_t kContinues = 0x80000000u;
    static constexpr uint32_t kStart = 0x7fffffffu;
    struct Change {
        uint32_t at = 0; // in the block's text
        Style style = 0;
    };
    struct Block {
        QString text;            // the lines one after the other, without their '\n'
        QList<uint32_t> starts;  // where each line starts in `text`, and kContinues
        QList<Change> changes;   // style changes by place in `text`; none: all style 0
        qsizetype firstLine = 0; // the number of its first line
        // The style in effect at `at` (the last change at or before it).
        Style StyleAt(qsizetype at) const;
        qsizetype Lines() const { return starts.size(); }
        qsizetype StartOf(qsizetype i) const { return starts[i] & kStart; }
        qsizetype EndOf(qsizetype i) const {
            return i + 1 < starts.size() ? StartOf(i + 1) : text.size();
        }
    };
    qsizetype BlockIndexOf(qsizetype number) const;
    void StartBlock(qsizetype firstLine, bool continues);
    void DropOldest();

    Limits limits;
    std::deque<Block> blocks;
    qsizetype endLine = 1;
    qsizetype chars = 0;
    Style style = 0;
};
