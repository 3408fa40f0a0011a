// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's text path against a plain model: colour sequences in chunks cut anywhere, rows
// wrapped at a width of the input's choosing, old blocks dropped at small limits. What the
// store keeps is always the newest text as it came, without sequences, each character in the
// style the sequences before it set; a selection between two kept places reads as the model's.
#include "AnsiColours.h"
#include "LineStore.h"
#include "PaneColumns.h"
#include "PaneWrap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    std::abort();
}

// A small generator seeded by the input: the same input cuts the same way.
struct Cuts {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > 4096)
        return 0;
    const qsizetype blockChars = 1 + data[0] % 300;
    const qsizetype maxLines = 1 + data[1] % 40;
    const qsizetype maxChars = 1 + data[2] % 600;
    Cuts cuts{data[3]};
    // A tab takes up to eight columns, so no narrower pane can hold every row.
    const int width = 8 + data[4] % 120;
    const qsizetype blockLines = 1 + data[5] % 20;
    const QString received =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));

    // The filter gives the same, whole or cut anywhere.
    AnsiColours::Filter whole, cut;
    const QString filtered = whole.Take(received);
    QString pieces;
    LineStore store({maxLines, maxChars, blockChars, blockLines});
    QString model;                         // the text appended, marks taken out
    QList<AnsiColours::Style> modelStyles; // the style of each of its characters
    AnsiColours::Style style = 0;
    for (qsizetype at = 0; at < received.size();) {
        const qsizetype length = std::min<qsizetype>(1 + cuts.Next(40), received.size() - at);
        const QString piece = cut.Take(QStringView(received).sliced(at, length));
        pieces += piece;
        at += length;
        if (cut.Held() > AnsiColours::Filter::kLongestParameters)
            fail("a cut sequence holds more than its bound");
        AppendWrapped(store, piece, false, width);
        for (QChar c : piece) {
            if (AnsiColours::IsMark(c)) {
                style = AnsiColours::Applied(style, c);
            } else {
                model += c;
                modelStyles << style;
            }
        }
    }
    if (pieces != filtered || cut.Current() != whole.Current())
        fail("the filter depends on where the text was cut");

    // The kept rows, joined where a row goes on from the one before, end the model.
    QString kept;
    QList<AnsiColours::Style> keptStyles;
    QList<qsizetype> rowStarts; // where each kept row begins in `kept`
    for (qsizetype n = store.First(); n < store.End(); ++n) {
        const QStringView row = store.Line(n);
        if (n > store.First() && !store.Continues(n)) {
            kept += QLatin1Char('\n');
            keptStyles << AnsiColours::Style(0xff); // a line break has no style
        }
        rowStarts << kept.size();
        if (PaneColumns::Of(row) > width)
            fail("a row is wider than the pane");
        const QList<LineStore::StyleRun> runs = store.Styles(n);
        for (qsizetype i = 0; i < row.size(); ++i) {
            AnsiColours::Style at = 0;
            for (const LineStore::StyleRun& run : runs)
                if (run.index <= i)
                    at = run.style;
            keptStyles << at;
        }
        kept += row;
    }
    if (!model.endsWith(kept))
        fail("the store's text is not the newest text as it came");
    const qsizetype from = model.size() - kept.size();
    if (from > 0 && model[from - 1] != QLatin1Char('\n') && !store.Continues(store.First()))
        fail("the oldest line kept does not begin a line");
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept[i] != QLatin1Char('\n') && keptStyles[i] != modelStyles[from + i])
            fail("a character's style differs from the model's");
    // The oldest block leaves while the lines after it are more than maxLines, or while the
    // characters are more than maxChars; a block begins at most blockLines lines by their
    // breaks, and a row more for each wrap, which takes a character at least.
    if (store.Blocks() > 1 &&
        (store.Count() > maxLines + blockLines + blockChars + 1 || store.Chars() > maxChars))
        fail("past a limit with more than the newest block");
    // Characters only come between drops: past a drop for them, more than maxChars - blockChars
    // stay. Fewer: the last drop was for the lines, and left more than maxLines.
    if (store.First() > 0 && store.Chars() + blockChars <= maxChars && store.Count() <= maxLines)
        fail("a block left that the lines kept needed");

    // Selections between positions as the pane counts them (a separator after each row): the
    // text copied is the model's between the same places, wrapped rows joined again.
    for (int i = 0; i < 8; ++i) {
        const qsizetype a = cuts.Next(uint32_t(store.Length()));
        const qsizetype b = cuts.Next(uint32_t(store.Length()));
        LineStore::Place start = store.PlaceOf(std::min(a, b));
        LineStore::Place end = store.PlaceOf(std::max(a, b));
        if (store.OffsetOf(start.line) + start.index != std::min(a, b) ||
            store.OffsetOf(end.line) + end.index != std::max(a, b))
            fail("a position and its place disagree");
        const qsizetype from = rowStarts[start.line - store.First()] + start.index;
        const qsizetype to = rowStarts[end.line - store.First()] + end.index;
        if (store.Joined(start, end) != QStringView(kept).sliced(from, to - from))
            fail("a selection's text differs from the model's");
    }
    return 0;
}
