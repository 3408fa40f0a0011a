// SPDX-License-Identifier: GPL-3.0-or-later
// Searches the pane line by line, each line joined from its display lines.
#include "PaneSearch.h"

#include "ReceiveMemo.h"

#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {
// One line of the data: its display lines joined, and where each began in the document.
struct DataLine {
    QString text;
    QList<int> offsets;   // in `text`, where each display line begins
    QList<int> positions; // in the document, the same places
    QTextBlock first, last;

    // Where a document position inside this line is in `text`.
    qsizetype OffsetOf(int position) const {
        for (qsizetype i = positions.size() - 1; i >= 0; --i)
            if (positions[i] <= position)
                return std::min(text.size(), offsets[i] + qsizetype(position - positions[i]));
        return 0;
    }

    int ToPosition(int offset, bool isEnd) const {
        qsizetype i = offsets.size() - 1;
        // An end on a display line's first character is the end of the line before it.
        while (i > 0 && (offsets[i] > offset || (isEnd && offsets[i] == offset)))
            --i;
        return positions[i] + (offset - offsets[i]);
    }
};

bool wraps(const QTextBlock& block) {
    return block.userState() == ReceiveMemo::kWrappedLine;
}

DataLine lineAt(QTextBlock block) {
    while (wraps(block) && block.previous().isValid())
        block = block.previous();
    DataLine line;
    line.first = block;
    for (;;) {
        line.offsets << int(line.text.size());
        line.positions << block.position();
        line.text += block.text();
        line.last = block;
        const QTextBlock next = block.next();
        if (!next.isValid() || !wraps(next))
            break;
        block = next;
    }
    return line;
}
} // namespace

PaneMatch FindInPane(const QTextDocument* document, const QString& needle, int from, bool backward,
                     Qt::CaseSensitivity sensitivity) {
    PaneMatch match;
    if (needle.isEmpty() || document->isEmpty())
        return match;
    DataLine line = lineAt(document->findBlock(from));
    const int startLine = line.first.blockNumber();
    // Round the pane once: each data line is searched once, the line where the search began
    // twice (from `from`, then whole on the way back to it). A data line of many display
    // lines is built once, not once for each of them.
    bool firstVisit = true;
    bool backAtStart = false;
    for (;;) {
        qsizetype at = -1;
        if (!backward) {
            at = line.text.indexOf(needle, firstVisit ? line.OffsetOf(from) : 0, sensitivity);
        } else if (!firstVisit) {
            at = line.text.lastIndexOf(needle, -1, sensitivity);
        } else if (const qsizetype before = line.OffsetOf(from); before > 0) {
            at = line.text.lastIndexOf(needle, before - 1, sensitivity);
        }
        firstVisit = false;
        if (at >= 0) {
            match.start = line.ToPosition(int(at), false);
            match.end = line.ToPosition(int(at + needle.size()), true);
            return match;
        }
        if (backAtStart)
            break;
        QTextBlock next = backward ? line.first.previous() : line.last.next();
        if (!next.isValid())
            next = backward ? document->lastBlock() : document->firstBlock();
        line = lineAt(next);
        backAtStart = line.first.blockNumber() == startLine;
    }
    return match;
}
