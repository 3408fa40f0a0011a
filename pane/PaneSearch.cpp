// SPDX-License-Identifier: GPL-3.0-or-later
// Searches the pane line by line, each line joined from its display lines.
#include "PaneSearch.h"

#include "LineStore.h"

#include <QList>
#include <algorithm>

namespace {
// One line of the data: its display lines joined, and where each began in the pane.
struct DataLine {
    QString text;
    QList<qsizetype> offsets;   // in `text`, where each display line begins
    QList<qsizetype> positions; // in the pane, the same places
    qsizetype first = 0, last = 0;

    // Where a pane position inside this line is in `text`.
    qsizetype OffsetOf(qsizetype position) const {
        for (qsizetype i = positions.size() - 1; i >= 0; --i)
            if (positions[i] <= position)
                return std::min(text.size(), offsets[i] + (position - positions[i]));
        return 0;
    }

    qsizetype ToPosition(qsizetype offset, bool isEnd) const {
        qsizetype i = offsets.size() - 1;
        // An end on a display line's first character is the end of the line before it.
        while (i > 0 && (offsets[i] > offset || (isEnd && offsets[i] == offset)))
            --i;
        return positions[i] + (offset - offsets[i]);
    }
};

DataLine lineAt(const LineStore& lines, qsizetype number) {
    while (number > lines.First() && lines.Continues(number))
        --number;
    DataLine line;
    line.first = number;
    qsizetype position = lines.OffsetOf(number);
    for (;;) {
        line.offsets << line.text.size();
        line.positions << position;
        const QStringView row = lines.Line(number);
        line.text += row;
        position += row.size() + 1;
        line.last = number;
        if (number + 1 >= lines.End() || !lines.Continues(number + 1))
            break;
        ++number;
    }
    return line;
}
} // namespace

PaneMatch FindInPane(const LineStore& lines, const QString& needle, qsizetype from, bool backward,
                     Qt::CaseSensitivity sensitivity) {
    PaneMatch match;
    if (needle.isEmpty() || lines.Chars() == 0)
        return match;
    DataLine line = lineAt(lines, lines.PlaceOf(from).line);
    const qsizetype startLine = line.first;
    // Round the pane once: each data line is searched once, the line where the search began
    // twice (from `from`, then whole on the way back to it).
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
            match.start = line.ToPosition(at, false);
            match.end = line.ToPosition(at + needle.size(), true);
            return match;
        }
        if (backAtStart)
            break;
        qsizetype next = backward ? line.first - 1 : line.last + 1;
        if (next < lines.First() || next >= lines.End())
            next = backward ? lines.End() - 1 : lines.First();
        line = lineAt(lines, next);
        backAtStart = line.first == startLine;
    }
    return match;
}
