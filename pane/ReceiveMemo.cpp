// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's text: wrapping into rows, positions, the selection, and painting the rows in view.
#include "ReceiveMemo.h"

#include "AccessiblePane.h"
#include "AnsiColours.h"
#include "AnsiPalette.h"
#include "ClipboardRead.h"
#include "PaneColumns.h"
#include "PaneWrap.h"
#include "SparingScrollBar.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace {
// How far a glyph may pass its cells and still be drawn as it is (half a pixel: the accented
// Latin letters of a CJK monospace font).
constexpr qreal kGlyphSlack = 0.5;

// Rows a selection may span to be copied at once; a longer one is joined on another thread.
constexpr qsizetype kRowsCopiedAtOnce = 10000;

// The tallest background fill at once, in pixels: Qt's raster engine hands a fill of more than
// 96 lines to its thread pool and waits for it; at every frame of a stream those hand-overs
// cost more than the fill itself.
constexpr int kFillStrip = 64;
} // namespace

ReceiveMemo::ReceiveMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallPaneAccessibility();
    setVerticalScrollBar(new SparingScrollBar(Qt::Vertical, this));
    // The area lays itself out again after every change of the bar's range, to show or hide
    // the bar: a stream changes the range at every frame, and the pane's bars are always on
    // (vertical) or off. The layout still follows the pane's size.
    QObject::disconnect(verticalScrollBar(), SIGNAL(rangeChanged(int, int)), this,
                        SLOT(_q_showOrHideScrollBars()));
    // The background is filled here, in strips (paintEvent); rows that stay are moved.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    UpdateMetrics();
}

QString ReceiveMemo::RowText(qsizetype row) const {
    return store.Line(store.First() + row).toString();
}

QString ReceiveMemo::toPlainText() const {
    QString text;
    text.reserve(CharacterCount());
    for (qsizetype n = store.First(); n < store.End(); ++n) {
        if (n > store.First())
            text += QLatin1Char('\n');
        text += store.Line(n);
    }
    return text;
}

QString ReceiveMemo::TextBetween(qsizetype from, qsizetype to) const {
    return store.Joined(ToPlace(std::min(from, to)), ToPlace(std::max(from, to)));
}

QString ReceiveMemo::JoinedText(const LineStore& lines) {
    const qsizetype last = lines.End() - 1;
    return lines.Joined({lines.First(), 0}, {last, lines.Line(last).size()});
}

QString ReceiveMemo::RowsBetween(qsizetype from, qsizetype to) const {
    const Place start = ToPlace(std::min(from, to));
    const qsizetype stop = std::min(std::max(from, to), CharacterCount());
    QString text;
    qsizetype position = ToPosition(start);
    for (qsizetype n = start.line; n < store.End() && position < stop; ++n) {
        const QStringView line = store.Line(n);
        const qsizetype begin = n == start.line ? start.index : 0;
        const qsizetype take = std::min(line.size() - begin, stop - position);
        text += line.sliced(begin, take);
        position += take;
        if (position < stop) {
            text += QLatin1Char('\n');
            ++position;
        }
    }
    return text;
}

qsizetype ReceiveMemo::Append(QStringView text, bool pairs) {
    const qsizetype first = store.First();
    // A screen reader hears what came; what left the top is not read out again.
    const bool spoken = QAccessible::isActive();
    const qsizetype lastLine = store.End() - 1;
    const qsizetype lastLength = store.Line(lastLine).size();
    // Hex pairs keep the ruler's 32 a row; text takes what the pane is wide.
    const qsizetype added = AppendWrapped(store, text, pairs, pairs ? kColumns : textColumns);
    if (!pairs)
        widestRow = std::max(widestRow, textColumns);
    if (spoken) {
        const qsizetype from = ToPosition({lastLine, lastLength});
        QAccessibleTextInsertEvent inserted(this, int(from),
                                            RowsBetween(from, CharacterCount() - 1));
        QAccessible::updateAccessibility(&inserted);
    }
    if (store.First() != first) {
        anchor = Clamped(anchor);
        caret = Clamped(caret);
    }
    return added;
}

bool ReceiveMemo::ReplaceTail(QStringView old, QStringView now) {
    const qsizetype last = store.End() - 1;
    const QStringView line = store.Line(last);
    if (!line.endsWith(old))
        return false;
    // A caret at the end stays at the end; one before the tail stays where it is.
    auto atEnd = [&](Place place) { return place.line == last && place.index == line.size(); };
    const bool anchorAtEnd = atEnd(anchor), caretAtEnd = atEnd(caret);
    const Place keptAnchor = anchor, keptCaret = caret;
    // A tail only taken back (a hex row still filling, at every frame of a stream) leaves the
    // rows as they are: the block is not built again.
    if (now.isEmpty()) {
        if (QAccessible::isActive()) {
            // A screen reader hears the row go, as it heard it come.
            QAccessibleTextRemoveEvent removed(
                this, int(ToPosition({last, line.size() - old.size()})), old.toString());
            QAccessible::updateAccessibility(&removed);
        }
        store.ChopLast(old.size());
    } else {
        // Taken back and appended as received text is: the row keeps its colours, and what
        // comes in place of the tail has the style the tail had (a new wrap of the row would
        // give it the pane's own look).
        store.ChopLast(old.size());
        Append(now, false);
    }
    const Place end{store.End() - 1, store.Line(store.End() - 1).size()};
    anchor = anchorAtEnd ? end : Clamped(keptAnchor);
    caret = caretAtEnd ? end : Clamped(keptCaret);
    UpdateScrollRange();
    RepaintFrom(last);
    return true;
}

void ReceiveMemo::SetText(QStringView text) {
    store.Clear();
    widestRow = textColumns;
    AppendWrapped(store, text, false, textColumns);
    anchor = caret = {store.First(), 0};
    EndAppend();
    verticalScrollBar()->setValue(0);
    shownTop = TopLine();
    viewport()->update();
    emit selectionChanged();
    emit cursorPositionChanged();
}

void ReceiveMemo::clear() {
    SetText({});
}

void ReceiveMemo::EndAppend() {
    UpdateScrollRange();
}

void ReceiveMemo::RepaintFrom(qsizetype firstChanged) {
    SyncTop();
    QWidget* view = viewport();
    if (firstChanged < store.First()) {
        view->update();
        return;
    }
    const int top = std::max(0, RowY(firstChanged));
    if (top < view->height())
        view->update(0, top, view->width(), view->height() - top);
}

ReceiveMemo::Place ReceiveMemo::Clamped(Place place) const {
    if (place.line < store.First())
        return {store.First(), 0};
    if (place.line >= store.End())
        return {store.End() - 1, store.Line(store.End() - 1).size()};
    place.index = std::clamp<qsizetype>(place.index, 0, store.Line(place.line).size());
    return place;
}

qsizetype ReceiveMemo::ToPosition(Place place) const {
    place = Clamped(place);
    return store.OffsetOf(place.line) + place.index;
}

std::pair<ReceiveMemo::Place, ReceiveMemo::Place> ReceiveMemo::Ordered() const {
    // Places compare by line, then index: no position (a walk of the blocks) is needed.
    const bool forward =
        anchor.line < caret.line || (anchor.line == caret.line && anchor.index <= caret.index);
    return forward ? std::pair{anchor, caret} : std::pair{caret, anchor};
}

qsizetype ReceiveMemo::CaretPosition() const {
    return ToPosition(caret);
}

qsizetype ReceiveMemo::SelectionStart() const {
    return std::min(ToPosition(anchor), ToPosition(caret));
}

qsizetype ReceiveMemo::SelectionEnd() const {
    return std::max(ToPosition(anchor), ToPosition(caret));
}

QString ReceiveMemo::SelectedText() const {
    return HasSelection() ? TextBetween(SelectionStart(), SelectionEnd()) : QString();
}

void ReceiveMemo::Select(qsizetype anchorAt, qsizetype caretAt) {
    anchor = ToPlace(anchorAt);
    SetCaret(ToPlace(caretAt), true);
    ShowCaretColumn();
}

void ReceiveMemo::Select(Place anchorAt, Place caretAt) {
    anchor = Clamped(anchorAt);
    SetCaret(caretAt, true);
    ShowCaretColumn();
}

void ReceiveMemo::ShowCaretColumn() {
    QScrollBar* across = horizontalScrollBar();
    if (across->maximum() == 0)
        return;
    const int left = int(ColumnOf(caret.line, caret.index) * cellWidth);
    const int right = kMargin + left + int(std::ceil(cellWidth));
    if (left < across->value())
        across->setValue(left);
    else if (right > across->value() + viewport()->width())
        across->setValue(right - viewport()->width());
}

void ReceiveMemo::MoveCaretToEnd() {
    SetCaret({store.End() - 1, store.Line(store.End() - 1).size()}, false);
}

void ReceiveMemo::selectAll() {
    anchor = {store.First(), 0};
    SetCaret({store.End() - 1, store.Line(store.End() - 1).size()}, true);
}

void ReceiveMemo::SetCaret(Place place, bool keepAnchor) {
    const bool hadSelection = HasSelection();
    const Place before = caret;
    caret = Clamped(place);
    if (!keepAnchor)
        anchor = caret;
    EnsureVisible(ToPosition(caret));
    if (hadSelection || HasSelection()) {
        viewport()->update();
        emit selectionChanged();
    } else {
        UpdateRow(before.line);
        UpdateRow(caret.line);
    }
    if (before.line != caret.line || before.index != caret.index)
        emit cursorPositionChanged();
    TellScreenReader();
}

void ReceiveMemo::TellScreenReader() {
    if (!QAccessible::isActive())
        return;
    if (HasSelection()) {
        QAccessibleTextSelectionEvent selection(this, int(SelectionStart()), int(SelectionEnd()));
        QAccessible::updateAccessibility(&selection);
    }
    QAccessibleTextCursorEvent moved(this, int(CaretPosition()));
    QAccessible::updateAccessibility(&moved);
}

void ReceiveMemo::InsertText(QStringView text) {
    const auto [from, to] = Ordered();
    ReplaceRange(from, to, text);
    UpdateScrollRange();
    viewport()->update();
    EnsureVisible(ToPosition(caret));
    emit selectionChanged();
    emit cursorPositionChanged();
}

void ReceiveMemo::ReplaceRange(Place from, Place to, QStringView text, bool wholeLine) {
    from = Clamped(from);
    to = Clamped(to);
    const qsizetype reach = wholeLine ? kRewrapRows : 0;
    // The rows of the data line around the change are wrapped again as received text is (a
    // line break typed is the data's, a wrap the pane's), so that no short row is left in the
    // middle of it; a line of more rows than kRewrapRows each way is wrapped again that far.
    qsizetype first = from.line;
    while (first > store.First() && store.Continues(first) && from.line - first < reach)
        --first;
    qsizetype last = to.line;
    while (last + 1 < store.End() && store.Continues(last + 1) && last - to.line < reach)
        ++last;
    QString joined;
    for (qsizetype n = first; n < from.line; ++n)
        joined += store.Line(n);
    joined += store.Line(from.line).first(from.index);
    joined += text;
    const qsizetype caretIndex = joined.size();
    joined += store.Line(to.line).sliced(to.index);
    for (qsizetype n = to.line + 1; n <= last; ++n)
        joined += store.Line(n);
    // One block that holds it all: nothing of the text leaves before it is in the pane.
    LineStore rows({joined.size() + 1, joined.size() + 1, joined.size() + 1, joined.size() + 1});
    AppendWrapped(rows, joined, false, textColumns);
    widestRow = std::max(widestRow, textColumns);
    QList<LineStore::Row> replacement;
    Place after{first, 0};
    qsizetype seen = 0;
    for (qsizetype n = rows.First(); n < rows.End(); ++n) {
        const QStringView row = rows.Line(n);
        const bool continues = n == rows.First() ? store.Continues(first) : rows.Continues(n);
        if (caretIndex >= seen && caretIndex <= seen + row.size())
            after = {first + (n - rows.First()), caretIndex - seen};
        seen += row.size() + (n + 1 < rows.End() && !rows.Continues(n + 1) ? 1 : 0);
        replacement.append({row.toString(), continues});
    }
    store.Replace(first, last - first + 1, replacement);
    caret = anchor = Clamped(after);
}

void ReceiveMemo::UpdateMetrics() {
    // A view at the end stays there; otherwise its top row stays on top.
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    const QFontMetricsF metrics(font());
    // The grid's cell: a half-width digit; the rulers over and beside the pane use the same.
    cellWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    // A row's pitch is the font's line spacing, its leading included, as in the row ruler.
    const QFontMetrics whole(font());
    lineHeight = std::max(1, whole.lineSpacing());
    ascent = whole.ascent();
    glyphs = QRawFont::fromFont(font());
    QFont bold = font();
    bold.setBold(true);
    boldGlyphs = QRawFont::fromFont(bold);
    for (const bool isBold : {false, true}) {
        const QRawFont& raw = isBold ? boldGlyphs : glyphs;
        QVarLengthArray<quint32, 95> indexes(95);
        QVarLengthArray<QPointF, 95> advances(95);
        QString printable;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            printable += QChar(c);
        int found = 95;
        asciiFits[isBold] =
            raw.isValid() &&
            raw.glyphIndexesForChars(printable.constData(), 95, indexes.data(), &found) &&
            found == 95 && raw.advancesForGlyphIndexes(indexes.data(), advances.data(), 95) &&
            std::all_of(advances.begin(), advances.end(),
                        [&](const QPointF& a) { return a.x() <= cellWidth + kGlyphSlack; });
    }
    UpdateTextColumns();
    UpdateScrollRange();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    shownTop = TopLine();
    viewport()->update();
}

int ReceiveMemo::FontPixelSize() const {
    const int pixels = font().pixelSize();
    return pixels > 0 ? pixels : QFontInfo(font()).pixelSize();
}

void ReceiveMemo::SetFontPixelSize(int pixels) {
    pixels = std::clamp(pixels, kSmallestFont, kLargestFont);
    if (pixels == FontPixelSize())
        return;
    QFont larger = font();
    larger.setPixelSize(pixels);
    setFont(larger); // FontChange: UpdateMetrics
    emit FontSizeChanged(pixels);
}

int ReceiveMemo::RowsInView() const {
    return std::max(1, (viewport()->height() - kMargin) / lineHeight);
}

void ReceiveMemo::AppendStyled(const CellStyle::Row& row) {
    const QStringView text = row.text;
    qsizetype at = 0;
    for (const CellStyle::Run& run : row.styles) {
        const qsizetype index = std::clamp(run.index, at, text.size());
        store.Append(text.sliced(at, index - at));
        store.SetStyle(run.style);
        at = index;
    }
    store.Append(text.sliced(at));
    store.SetStyle(0);
}

void ReceiveMemo::EndRows(qsizetype firstChanged) {
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    anchor = Clamped(anchor);
    caret = Clamped(caret);
    UpdateScrollRange();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    RepaintFrom(firstChanged);
}

int ReceiveMemo::ColumnsInView() const {
    return std::max(1, int((viewport()->width() - kMargin - 1) / cellWidth));
}

void ReceiveMemo::SetTerminalCursor(qsizetype line, int column) {
    if (line == terminalCursor.line && column == terminalCursor.index)
        return;
    const qsizetype was = terminalCursor.line;
    terminalCursor = {line, column};
    if (was >= store.First())
        UpdateRow(was);
    if (line >= store.First())
        UpdateRow(line);
}

void ReceiveMemo::UpdateTextColumns() {
    // Rows kept wrap where they were wrapped: reflowing a million of them is not a frame's work.
    const int before = textColumns;
    const int rowsBefore = rowsInViewSeen;
    textColumns = std::max(kColumns, ColumnsInView());
    rowsInViewSeen = RowsInView();
    if (textColumns != before || rowsInViewSeen != rowsBefore || ColumnsInView() != columnsSeen)
        emit GridChanged();
    columnsSeen = ColumnsInView();
}

void ReceiveMemo::UpdateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int rows = RowsInView();
    bar->setRange(0, int(std::max<qsizetype>(0, RowCount() - rows)));
    bar->setPageStep(rows);
    bar->setSingleStep(1);
    // Rows wider than the view scroll sideways; a sliver narrower than a cell (the caret's
    // pixel at the design's font) is not worth a bar.
    QScrollBar* across = horizontalScrollBar();
    const int width = viewport()->width();
    const int hidden = kMargin + int(std::ceil(widestRow * cellWidth)) + 1 - width;
    across->setRange(0, hidden > cellWidth ? hidden : 0);
    across->setPageStep(std::max(1, width));
    across->setSingleStep(std::max(1, int(3 * cellWidth))); // a hex pair
}

int ReceiveMemo::ScrolledAcross() const {
    return horizontalScrollBar()->value();
}

qsizetype ReceiveMemo::TopLine() const {
    return store.First() + verticalScrollBar()->value();
}

int ReceiveMemo::RowY(qsizetype line) const {
    const qsizetype row = line - TopLine();
    return int(std::clamp<qsizetype>(kMargin + row * lineHeight, -lineHeight, 1 << 24));
}

int ReceiveMemo::ColumnOf(qsizetype line, qsizetype index) const {
    const QStringView text = store.Line(line);
    int used = 0;
    for (qsizetype i = 0; i < std::min(index, text.size()); ++i)
        used = PaneColumns::Advance(text[i], used);
    return used;
}

void ReceiveMemo::UpdateRow(qsizetype line) {
    const int y = RowY(line);
    if (y + lineHeight > 0 && y < viewport()->height())
        viewport()->update(0, y, viewport()->width(), lineHeight);
}

void ReceiveMemo::EnsureVisible(qsizetype position) {
    const qsizetype line = ToPlace(position).line;
    QScrollBar* bar = verticalScrollBar();
    const qsizetype row = line - store.First();
    if (row < bar->value())
        bar->setValue(int(row));
    else if (row >= bar->value() + RowsInView())
        bar->setValue(int(row - RowsInView() + 1));
}

qsizetype ReceiveMemo::PositionAt(QPoint point) const {
    const qsizetype row = qsizetype(std::floor(double(point.y() - kMargin) / lineHeight));
    const qsizetype line = std::clamp<qsizetype>(TopLine() + row, store.First(), store.End() - 1);
    const QStringView text = store.Line(line);
    const double target = (point.x() + ScrolledAcross() - kMargin) / cellWidth;
    int used = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        const int next = PaneColumns::Advance(text[index], used);
        if (target < (used + next) / 2.0)
            break;
        used = next;
        ++index;
        // A character's low surrogate and its marks stay with it: no caret between them.
        while (index < text.size() && PaneColumns::Of(text[index]) == 0 &&
               text[index] != QLatin1Char('\t'))
            ++index;
    }
    return ToPosition({line, index});
}

QRect ReceiveMemo::CaretRect(qsizetype position) const {
    const Place place = ToPlace(position);
    const int x = kMargin + int(ColumnOf(place.line, place.index) * cellWidth) - ScrolledAcross();
    return QRect(x, RowY(place.line), 1, lineHeight);
}

void ReceiveMemo::resizeEvent(QResizeEvent* event) {
    // A caret in view (a match found, say) stays in view when the pane gets smaller.
    const qsizetype caretRow = caret.line - store.First();
    const int top = verticalScrollBar()->value();
    const int rowsBefore = std::max(0, event->oldSize().height() - 2 * kMargin) / lineHeight;
    const bool caretShown = caretRow >= top && caretRow < top + rowsBefore;
    QAbstractScrollArea::resizeEvent(event);
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    UpdateTextColumns();
    UpdateScrollRange();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    else if (caretShown)
        EnsureVisible(CaretPosition());
}

void ReceiveMemo::ReserveBottom(int pixels) {
    setViewportMargins(0, 0, 0, std::max(0, pixels)); // the viewport's resize keeps the end
}

void ReceiveMemo::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
    QAbstractScrollArea::changeEvent(event);
}

void ReceiveMemo::focusInEvent(QFocusEvent* event) {
    UpdateRow(caret.line);
    if (terminalCursor.line >= store.First())
        UpdateRow(terminalCursor.line); // a block with the focus, an outline without
    if (typing)
        qApp->installEventFilter(this); // a tap of Alt is the terminal's, not the menu bar's
    QAbstractScrollArea::focusInEvent(event);
}

void ReceiveMemo::focusOutEvent(QFocusEvent* event) {
    UpdateRow(caret.line);
    if (terminalCursor.line >= store.First())
        UpdateRow(terminalCursor.line);
    qApp->removeEventFilter(this);
    QAbstractScrollArea::focusOutEvent(event);
}

void ReceiveMemo::scrollContentsBy(int dx, int) {
    if (dx != 0)
        viewport()->update();
    SyncTop();
}

void ReceiveMemo::SyncTop() {
    // The bar counts rows from the oldest kept: rows that leave the top change its value, not
    // what is in view. The pixels move by the change of the top row itself.
    const qsizetype top = TopLine();
    const qsizetype moved = shownTop - top;
    shownTop = top;
    if (moved == 0)
        return;
    QWidget* view = viewport();
    if (std::abs(moved) >= RowsInView()) {
        view->update();
        return;
    }
    // Only the rows move: the margin above the first row stays where it is.
    view->scroll(0, int(moved) * lineHeight,
                 QRect(0, kMargin, view->width(), view->height() - kMargin));
}

void ReceiveMemo::paintEvent(QPaintEvent* event) {
    QWidget* view = viewport();
    QPainter painter(view);
    const QBrush base = view->palette().brush(QPalette::Base);
    for (const QRect& area : event->region()) {
        for (int top = area.top(); top <= area.bottom(); top += kFillStrip)
            painter.fillRect(area.left(), top, area.width(),
                             std::min(kFillStrip, area.bottom() + 1 - top), base);
    }
    painter.setFont(font());
    // The rows are drawn where they stand on the grid; the view shows them from ScrolledAcross.
    painter.translate(-ScrolledAcross(), 0);
    const QRect bounds = event->region().boundingRect();
    const qsizetype top = TopLine();
    const qsizetype from = top + std::max(0, (bounds.top() - kMargin) / lineHeight);
    const qsizetype to = std::min(store.End(), top + (bounds.bottom() - kMargin) / lineHeight + 1);
    for (qsizetype line = from; line < to; ++line)
        PaintRow(painter, line, RowY(line));
}

void ReceiveMemo::DrawStretch(QPainter& painter, QStringView text, const int* column, int y,
                              bool bold) {
    // The grid's glyphs go straight to the painter, each at its cell: no text layout, which
    // cost more than the drawing. A glyph wider than its cells (this font's Cyrillic, its
    // arrows), a character the font lacks (drawn by a fallback font), one outside the basic
    // plane and one with combining marks are drawn on their own, narrowed into their cells:
    // every character stays readable at its columns, where a selection highlights it.
    const QRawFont& raw = bold ? boldGlyphs : glyphs;
    const qsizetype size = text.size();
    QVarLengthArray<quint32, 256> indexes(size);
    int found = int(size);
    const bool aligned = raw.isValid() &&
                         raw.glyphIndexesForChars(text.data(), int(size), indexes.data(), &found) &&
                         found == size; // one glyph a character: none outside the basic plane
    QVarLengthArray<QPointF, 256> advances;
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (aligned && !(ascii && asciiFits[bold])) {
        advances.resize(size);
        raw.advancesForGlyphIndexes(indexes.data(), advances.data(), int(size));
    }
    QVarLengthArray<quint32, 256> runIndexes;
    QVarLengthArray<QPointF, 256> at;
    for (qsizetype i = 0; i < size;) {
        // A character and the marks that stand on it.
        qsizetype end = i + 1;
        while (end < size && column[end + 1] == column[end])
            ++end;
        const int cells = column[end] - column[i];
        const qreal x = kMargin + column[i] * cellWidth;
        const bool fits =
            aligned && end == i + 1 && indexes[i] != 0 &&
            (advances.isEmpty() || advances[i].x() <= cells * cellWidth + kGlyphSlack);
        if (fits) {
            runIndexes.append(indexes[i]);
            at.append(QPointF(x, y + ascent));
        } else {
            DrawOnItsOwn(painter, text.sliced(i, end - i), x, y, cells);
        }
        i = end;
    }
    if (runIndexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setRawData(runIndexes.data(), at.data(), int(runIndexes.size()));
    painter.drawGlyphRun(QPointF(), run);
}

void ReceiveMemo::DrawOnItsOwn(QPainter& painter, QStringView cluster, qreal x, int y, int cells) {
    // A letter and its marks as one character where Unicode has it (e and U+0301: é), drawn
    // by the font that has it; else the cluster as one text, which the font that lends it
    // shapes (its marks placed on its letter), narrowed into the letter's cells.
    const QString text = cluster.toString().normalized(QString::NormalizationForm_C);
    const qreal width = QFontMetricsF(painter.font()).horizontalAdvance(text);
    const qreal room = cells * cellWidth;
    if (width <= room + kGlyphSlack || cells == 0) { // cells == 0: a mark with no letter
        painter.drawText(QPointF(x, y + ascent), text);
        return;
    }
    painter.save();
    painter.translate(x, y + ascent);
    painter.scale(room / width, 1);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

void ReceiveMemo::PaintRow(QPainter& painter, qsizetype line, int y) {
    const QStringView text = store.Line(line);
    const QPalette& colours = palette();
    // Where each character starts on the grid.
    QVarLengthArray<int, 256> column(text.size() + 1);
    column[0] = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        column[i + 1] = PaneColumns::Advance(text[i], column[i]);
    QList<LineStore::StyleRun> runs = store.Styles(line);
    if (runs.isEmpty())
        runs.append({0, 0});
    const QFont plain = painter.font();
    QFont bold = plain;
    bold.setBold(true);
    // `colour` (or each run's own, when invalid) over the whole row; each stretch between tabs
    // starts at its column.
    // A terminal's grounds first: a background, or reverse video (the text's colour as the
    // ground, the ground's as the text).
    const auto inkOf = [&](CellStyle::Style style) {
        const QColor own = AnsiColours::ColourOf(AnsiColours::Style(style & 0x3f));
        return own.isValid() ? own : colours.color(QPalette::Text);
    };
    const auto groundOf = [&](CellStyle::Style style) {
        const int background = CellStyle::Background(style);
        return background != 0 ? AnsiColours::ColourOf(AnsiColours::Style(background))
                               : colours.color(QPalette::Base);
    };
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const CellStyle::Style style = runs[r].style;
        if (!(style & (CellStyle::kBackgroundMask | CellStyle::kReverse | CellStyle::kUnderline)))
            continue;
        const qsizetype from = std::min(runs[r].index, text.size());
        const qsizetype to =
            r + 1 < runs.size() ? std::min(runs[r + 1].index, text.size()) : text.size();
        if (to <= from)
            continue;
        const qreal left = kMargin + column[from] * cellWidth;
        const qreal width = (column[to] - column[from]) * cellWidth;
        if (style & (CellStyle::kBackgroundMask | CellStyle::kReverse))
            painter.fillRect(QRectF(left, y, width, lineHeight),
                             style & CellStyle::kReverse ? inkOf(style) : groundOf(style));
        if (style & CellStyle::kUnderline)
            painter.fillRect(QRectF(left, y + ascent + 1, width, 1),
                             style & CellStyle::kReverse ? groundOf(style) : inkOf(style));
    }
    auto drawText = [&](const QColor& colour) {
        for (qsizetype r = 0; r < runs.size(); ++r) {
            const qsizetype from = std::min(runs[r].index, text.size());
            const qsizetype to =
                r + 1 < runs.size() ? std::min(runs[r + 1].index, text.size()) : text.size();
            if (to <= from)
                continue;
            const CellStyle::Style style = runs[r].style;
            painter.setPen(colour.isValid()              ? colour
                           : style & CellStyle::kReverse ? groundOf(style)
                                                         : inkOf(style));
            painter.setFont(runs[r].style & AnsiColours::kBold ? bold : plain);
            const bool isBold = runs[r].style & AnsiColours::kBold;
            qsizetype stretch = from;
            for (qsizetype i = from; i <= to; ++i) {
                if (i < to && text[i] != QLatin1Char('\t'))
                    continue;
                if (i > stretch)
                    DrawStretch(painter, text.sliced(stretch, i - stretch), column.data() + stretch,
                                y, isBold);
                stretch = i + 1;
            }
        }
        painter.setFont(plain);
    };
    drawText(QColor());
    if (HasSelection()) {
        const auto [start, end] = Ordered();
        if (line >= start.line && line <= end.line) {
            const int left = line == start.line ? column[std::min(start.index, text.size())] : 0;
            // A selected line break shows as one more cell.
            const int right = line == end.line ? column[std::min(end.index, text.size())]
                                               : column[text.size()] + 1;
            if (right > left) {
                const QRectF area(kMargin + left * cellWidth, y, (right - left) * cellWidth,
                                  lineHeight);
                const QPalette::ColorGroup group =
                    hasFocus() ? QPalette::Active : QPalette::Inactive;
                painter.fillRect(area, colours.brush(group, QPalette::Highlight));
                painter.save();
                painter.setClipRect(area);
                drawText(colours.color(group, QPalette::HighlightedText));
                painter.restore();
            }
        }
    }
    if (terminalCursor.line >= store.First()) {
        // The terminal's cursor: a block the text shows through, an outline without the focus.
        if (line == terminalCursor.line) {
            const QRectF cell(kMargin + terminalCursor.index * cellWidth, y, cellWidth, lineHeight);
            QColor ink = colours.color(QPalette::Text);
            if (hasFocus()) {
                ink.setAlpha(128);
                painter.fillRect(cell, ink);
            } else {
                painter.setPen(ink);
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        return;
    }
    if (hasFocus() && line == caret.line) {
        const int x = kMargin + int(column[std::min(caret.index, text.size())] * cellWidth);
        painter.fillRect(x, y, 1, lineHeight, colours.color(QPalette::Text));
    }
}

void ReceiveMemo::CopyToClipboard(bool selectionBuffer) const {
    if (!HasSelection())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (selectionBuffer && !clipboard->supportsSelection())
        return;
    const QClipboard::Mode mode = selectionBuffer ? QClipboard::Selection : QClipboard::Clipboard;
    const auto [start, end] = Ordered();
    if (end.line - start.line <= kRowsCopiedAtOnce) {
        clipboard->setText(store.Joined(start, end), mode);
        return;
    }
    // A long selection is joined on a thread of the pool from a copy of the lines, which
    // shares their blocks: the window goes on meanwhile. The application waits for the pool
    // before it ends.
    // One such copy at a time, the newest asked for next: the clipboard ends with the newest,
    // and a key held down costs two copies of the text at most.
    copies.Start([lines = store, from = start, to = end, mode]() -> std::function<void()> {
        QString text = lines.Joined(from, to);
        return
            [text = std::move(text), mode] { QGuiApplication::clipboard()->setText(text, mode); };
    });
}

void ReceiveMemo::copy() {
    CopyToClipboard(false);
}

void ReceiveMemo::cut() {
    copy();
    if (HasSelection())
        InsertText({});
}

void ReceiveMemo::paste() {
    // The text comes when its owner gives it; the pane goes on meanwhile.
    ReadClipboardText(QClipboard::Clipboard, this, [this](const QString& text) {
        if (text.isEmpty())
            return;
        if (typing) {
            typing->Pasted(text);
            return;
        }
        // Line ends of any system become the pane's one line break.
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        InsertText(lines);
    });
}
