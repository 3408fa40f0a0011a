// SPDX-License-Identifier: GPL-3.0-or-later
// The received text as the pane keeps it: lines in large blocks, each block with the index of
// where its lines start. The oldest lines leave a whole block at a time, so nothing that stays
// is ever copied or compacted.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <vector>

class LineStore {
  public:
    struct Limits {
        // Lines kept at most, and characters (UTF-16 units) kept at most; past either, whole
        // blocks of the oldest lines leave until both hold again (the newest block stays).
        qsizetype lines = 1'000'000;
        qsizetype chars = 96 << 20;
        // Characters a block holds; a line longer than that goes on in the next block, as a
        // line of its own marked Continues.
        qsizetype blockChars = 1 << 20;
    };

    LineStore() : LineStore(Limits{}) {}
    explicit LineStore(Limits limits);

    // Adds to the last line; each '\n' ends it and starts a new, empty one.
    void Append(QStringView text);
    // Back to one empty line; the numbering goes on.
    void Clear();

    // Lines are numbered from the first ever kept: First() is the oldest still here, End()
    // one past the newest (the open last line, empty after a '\n'). Never empty.
    qsizetype First() const { return blocks.front().firstLine; }
    qsizetype End() const { return endLine; }
    // The text of line `number` (First() <= number < End()), without its '\n'. Valid until
    // the next Append or Clear.
    QStringView Line(qsizetype number) const;
    // Line `number` is the rest of the line before it, cut where a block filled up; for
    // First(), the line's start has left with the block before.
    bool Continues(qsizetype number) const;

    // Characters kept, and characters reserved for them (the store's memory, besides the
    // line index's four bytes a line).
    qsizetype Chars() const { return chars; }
    qsizetype ReservedChars() const;
    qsizetype Blocks() const { return qsizetype(blocks.size()); }

  private:
    struct Block {
        QString text;                // the lines one after the other, without their '\n'
        std::vector<int32_t> starts; // where each line starts in `text`
        qsizetype firstLine = 0;     // the number of its first line
        bool firstContinues = false; // its first line goes on from the block before
    };
    const Block& BlockOf(qsizetype number) const;
    void StartBlock(qsizetype firstLine, bool continues);
    void DropOldest();

    Limits limits;
    std::deque<Block> blocks;
    qsizetype endLine = 1;
    qsizetype chars = 0;
};
