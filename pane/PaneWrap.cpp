// SPDX-License-Identifier: GPL-3.0-or-later
// AppendWrapped: the row being filled is the only one looked at, at most the pane's width.
#include "PaneWrap.h"

#include "AnsiColours.h"
#include "PaneColumns.h"

qsizetype AppendWrapped(LineStore& target, QStringView text, bool pairs, int width) {
    using namespace PaneColumns;
    qsizetype added = 0;
    if (pairs)
        target.SetStyle(0); // the board's hex pairs are never coloured; a sent command's are
    int used = Of(target.Line(target.End() - 1));
    qsizetype runStart = 0;
    auto flush = [&](qsizetype upTo) {
        if (upTo > runStart)
            target.Append(text.sliced(runStart, upTo - runStart));
        runStart = upTo;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            flush(i + 1); // the '\n' goes with the run
            ++added;
            used = 0;
            ++i;
            continue;
        }
        if (AnsiColours::IsMark(c)) {
            flush(i);
            target.SetStyle(AnsiColours::Applied(target.CurrentStyle(), c));
            runStart = ++i;
            continue;
        }
        qsizetype unit = 1;
        if (pairs) {
            // A pair and its blank, or less where a line break comes first (after an arrival
            // time the pairs do not start on a multiple of three).
            unit = std::min<qsizetype>(3, n - i);
            for (qsizetype k = 1; k < unit; ++k) {
                if (text[i + k] == QLatin1Char('\n')) {
                    unit = k;
                    break;
                }
            }
        }
        int columns = pairs ? int(unit) : Advance(c, used) - used;
        if (used > 0 && used + columns > width) {
            flush(i);
            const QStringView row = target.Line(target.End() - 1);
            qsizetype cut = row.size();
            used = 0;
            if (!pairs) {
                // Text wraps after the last blank of the row where the word after it and the
                // next character fit on a row of their own; a longer word is cut where it is.
                for (qsizetype k = row.size(); k > 0; --k) {
                    if (row[k - 1] != QLatin1Char(' ') && row[k - 1] != QLatin1Char('\t'))
                        continue;
                    const int rest = Of(row.sliced(k));
                    if (Advance(c, rest) <= width) {
                        cut = k;
                        used = rest;
                    }
                    break;
                }
            }
            target.Wrap(cut);
            ++added;
            // A tab's width depends on where it stands, and it now stands after `used`.
            columns = pairs ? int(unit) : Advance(c, used) - used;
        }
        used += columns;
        i += unit;
    }
    flush(n);
    return added;
}
