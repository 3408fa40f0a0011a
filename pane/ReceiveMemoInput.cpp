// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's keyboard, mouse and menu: moving the caret, selecting, copying, and typing, as a
// plain text field does; Ctrl+wheel sizes its font.
#include "ReceiveMemo.h"

#include "PaneColumns.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Rows a word or a line chosen by clicks reaches over each way at most: in hex a whole pane
// may be one data line, and a click must not walk a million rows.
constexpr qsizetype kRowsAClickSpans = 10000;
} // namespace

// A word or a line the pane wrapped goes on over the rows the wrap made.
ReceiveMemo::Place ReceiveMemo::WordStart(Place place) const {
    qsizetype line = place.line;
    const QStringView clicked = store.Line(line);
    qsizetype i = std::min(place.index, clicked.size());
    if (i < clicked.size() && !isWordCharacter(clicked[i]))
        return {line, i};
    for (qsizetype rows = 0;; ++rows) {
        const QStringView text = store.Line(line);
        while (i > 0 && isWordCharacter(text[i - 1]))
            --i;
        if (i > 0 || line == store.First() || !store.Continues(line) || rows == kRowsAClickSpans)
            return {line, i};
        const QStringView before = store.Line(line - 1);
        if (before.isEmpty() || !isWordCharacter(before.back()))
            return {line, i};
        --line;
        i = before.size();
    }
}

ReceiveMemo::Place ReceiveMemo::WordEnd(Place place) const {
    qsizetype line = place.line;
    const QStringView clicked = store.Line(line);
    qsizetype i = std::min(place.index, clicked.size());
    if (i < clicked.size() && !isWordCharacter(clicked[i]))
        return {line, i + 1};
    for (qsizetype rows = 0;; ++rows) {
        const QStringView text = store.Line(line);
        while (i < text.size() && isWordCharacter(text[i]))
            ++i;
        if (i < text.size() || line + 1 >= store.End() || !store.Continues(line + 1) ||
            rows == kRowsAClickSpans)
            return {line, i};
        const QStringView after = store.Line(line + 1);
        if (after.isEmpty() || !isWordCharacter(after.front()))
            return {line, i};
        ++line;
        i = 0;
    }
}

std::pair<ReceiveMemo::Place, ReceiveMemo::Place> ReceiveMemo::DataLineAround(Place place) const {
    qsizetype first = place.line, last = place.line;
    for (qsizetype rows = 0;
         rows < kRowsAClickSpans && first > store.First() && store.Continues(first); ++rows)
        --first;
    for (qsizetype rows = 0;
         rows < kRowsAClickSpans && last + 1 < store.End() && store.Continues(last + 1); ++rows)
        ++last;
    return {{first, 0}, {last, store.Line(last).size()}};
}

std::pair<qsizetype, qsizetype> ReceiveMemo::WordAround(qsizetype position) const {
    const Place at = ToPlace(position);
    return {ToPosition(WordStart(at)), ToPosition(WordEnd(at))};
}

bool ReceiveMemo::eventFilter(QObject* watched, QEvent* event) {
    // The menu bar learns of Alt from its shortcut override.
    const QEvent::Type type = event->type();
    if (typing && hasFocus() &&
        (type == QEvent::ShortcutOverride || type == QEvent::KeyPress ||
         type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
        return true;
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool ReceiveMemo::event(QEvent* event) {
    // A key the board takes goes to the pane before any of the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && typing &&
        typing->Overrides(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    // Tab is the board's too, not the next control's; Ctrl+Tab and Ctrl+Shift+Tab leave the
    // pane.
    if (event->type() == QEvent::KeyPress && typing) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (key->modifiers() & Qt::ControlModifier)
                focusNextPrevChild(key->key() == Qt::Key_Tab &&
                                   !(key->modifiers() & Qt::ShiftModifier));
            else
                keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ReceiveMemo::keyPressEvent(QKeyEvent* event) {
    if (typing && typing->Key(event)) {
        event->accept();
        return;
    }
    const qsizetype position = CaretPosition();
    const qsizetype column = ColumnOf(caret.line, caret.index);
    auto onRow = [&](qsizetype line) {
        // The same column on another row, or that row's end.
        line = std::clamp(line, store.First(), store.End() - 1);
        const QStringView text = store.Line(line);
        int used = 0;
        qsizetype index = 0;
        while (index < text.size()) {
            const int next = PaneColumns::Advance(text[index], used);
            if (next > column)
                break;
            used = next;
            ++index;
        }
        return Place{line, index};
    };
    auto step = [&](qsizetype by) {
        // The end of a row and the start of the row that goes on from it are one place of the
        // line: a step goes past both.
        const bool atWrap = by < 0 ? caret.index == 0 && store.Continues(caret.line)
                                   : caret.index == store.Line(caret.line).size() &&
                                         store.Continues(caret.line + 1);
        qsizetype to =
            std::clamp<qsizetype>(position + by * (atWrap ? 2 : 1), 0, CharacterCount() - 1);
        // A character outside the basic plane is one step.
        const Place place = ToPlace(to);
        const QStringView text = store.Line(place.line);
        if (place.index > 0 && place.index < text.size() && text[place.index].isLowSurrogate())
            to += by > 0 ? 1 : -1;
        return ToPlace(to);
    };
    const Place lineStart{caret.line, 0};
    const Place lineEnd{caret.line, store.Line(caret.line).size()};
    const Place start{store.First(), 0};
    const Place end{store.End() - 1, store.Line(store.End() - 1).size()};
    const qsizetype page = RowsInView();
    struct Move {
        QKeySequence::StandardKey key;
        bool select;
        std::function<Place()> to;
    };
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, false, [&] { return step(1); }},
        {QKeySequence::MoveToPreviousChar, false, [&] { return step(-1); }},
        {QKeySequence::SelectNextChar, true, [&] { return step(1); }},
        {QKeySequence::SelectPreviousChar, true, [&] { return step(-1); }},
        {QKeySequence::MoveToNextLine, false, [&] { return onRow(caret.line + 1); }},
        {QKeySequence::MoveToPreviousLine, false, [&] { return onRow(caret.line - 1); }},
        {QKeySequence::SelectNextLine, true, [&] { return onRow(caret.line + 1); }},
        {QKeySequence::SelectPreviousLine, true, [&] { return onRow(caret.line - 1); }},
        {QKeySequence::MoveToNextPage, false, [&] { return onRow(caret.line + page); }},
        {QKeySequence::MoveToPreviousPage, false, [&] { return onRow(caret.line - page); }},
        {QKeySequence::SelectNextPage, true, [&] { return onRow(caret.line + page); }},
        {QKeySequence::SelectPreviousPage, true, [&] { return onRow(caret.line - page); }},
        {QKeySequence::MoveToStartOfLine, false, [&] { return lineStart; }},
        {QKeySequence::MoveToEndOfLine, false, [&] { return lineEnd; }},
        {QKeySequence::SelectStartOfLine, true, [&] { return lineStart; }},
        {QKeySequence::SelectEndOfLine, true, [&] { return lineEnd; }},
        {QKeySequence::MoveToStartOfDocument, false, [&] { return start; }},
        {QKeySequence::MoveToEndOfDocument, false, [&] { return end; }},
        {QKeySequence::SelectStartOfDocument, true, [&] { return start; }},
        {QKeySequence::SelectEndOfDocument, true, [&] { return end; }},
    };
    for (const Move& move : moves) {
        if (event->matches(move.key)) {
            const bool paging = move.key == QKeySequence::MoveToNextPage ||
                                move.key == QKeySequence::MoveToPreviousPage ||
                                move.key == QKeySequence::SelectNextPage ||
                                move.key == QKeySequence::SelectPreviousPage;
            if (paging) {
                // The view goes a page too, the caret keeping its row on screen.
                QScrollBar* bar = verticalScrollBar();
                const bool down = move.key == QKeySequence::MoveToNextPage ||
                                  move.key == QKeySequence::SelectNextPage;
                bar->setValue(bar->value() + (down ? page : -page));
            }
            SetCaret(move.to(), move.select);
            ShowCaretColumn();
            if (move.select)
                CopyToClipboard(true); // the X selection follows, as after a drag
            return;
        }
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        CopyToClipboard(true);
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
        if (!HasSelection() && position > 0)
            anchor = step(-1);
        InsertText({});
    } else if (event->matches(QKeySequence::Delete)) {
        if (!HasSelection())
            anchor = step(1);
        InsertText({});
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        InsertText(u"\n");
    } else if (const QString text = event->text();
               !text.isEmpty() && !(event->modifiers() & Qt::ControlModifier) &&
               std::all_of(text.begin(), text.end(), [](QChar c) {
                   return c.isPrint() || c.isSurrogate() || c == QLatin1Char('\t');
               })) {
        InsertText(text);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReceiveMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        if (typing)
            typing->Text(event->commitString());
        else
            InsertText(event->commitString());
    }
    event->accept();
}

QVariant ReceiveMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect(CaretPosition()).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void ReceiveMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The events' own times: what counts is how the user clicked, not when the window saw it.
    if (doubleClicked &&
        event->timestamp() - doubleClickTime < quint64(QApplication::doubleClickInterval()) &&
        (at - doubleClickedAt).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the data line, as a text field selects its line.
        doubleClicked = false;
        const auto [start, end] = DataLineAround(ToPlace(PositionAt(at)));
        anchor = start;
        SetCaret(end, true);
        CopyToClipboard(true);
        return;
    }
    selecting = true;
    SetCaret(ToPlace(PositionAt(at)), event->modifiers() & Qt::ShiftModifier);
}

void ReceiveMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting || !(event->buttons() & Qt::LeftButton))
        return;
    // Past the top or the bottom, the view follows the mouse a row at a time.
    QScrollBar* bar = verticalScrollBar();
    const QPoint at = event->position().toPoint();
    if (at.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (at.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    SetCaret(ToPlace(PositionAt(at)), true);
}

void ReceiveMemo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && selecting) {
        selecting = false;
        CopyToClipboard(true);
    }
}

void ReceiveMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    doubleClicked = true;
    doubleClickTime = event->timestamp();
    doubleClickedAt = event->position().toPoint();
    const Place at = ToPlace(PositionAt(doubleClickedAt));
    anchor = WordStart(at);
    SetCaret(WordEnd(at), true);
    CopyToClipboard(true);
}

void ReceiveMemo::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        wheelRemainder = 0;
        QAbstractScrollArea::wheelEvent(event); // scrolls, as a text field does
        return;
    }
    // Ctrl+wheel: a pixel of font size a notch, away from the user larger; a fine-stepped
    // wheel adds up to whole notches.
    wheelRemainder += event->angleDelta().y();
    const int steps = wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        SetFontPixelSize(FontPixelSize() + steps);
    event->accept();
}

QMenu* ReceiveMemo::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool selected = HasSelection();
    // Paste is offered always: asking the clipboard whether it holds text would wait for its
    // owner, seconds for one that does not answer. An empty clipboard pastes nothing.
    const bool canPaste = true;
    auto add = [&](const QString& caption, QKeySequence::StandardKey key, bool enabled,
                   void (ReceiveMemo::*slot)()) {
        QAction* action = menu->addAction(caption, this, slot);
        action->setShortcut(key);
        action->setEnabled(enabled);
        return action;
    };
    // A terminal's text is the board's: it is copied, never cut or deleted.
    const bool editable = typing == nullptr;
    add(tr("Cu&t"), QKeySequence::Cut, selected && editable, &ReceiveMemo::cut);
    QAction* copying = add(tr("&Copy"), QKeySequence::Copy, selected, &ReceiveMemo::copy);
    QAction* pasting = add(tr("&Paste"), QKeySequence::Paste, canPaste, &ReceiveMemo::paste);
    if (!editable) {
        // Ctrl+C and Ctrl+V are the board's there.
        copying->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        pasting->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    }
    QAction* remove = menu->addAction(tr("Delete"), this, [this] { InsertText({}); });
    remove->setEnabled(selected && editable);
    menu->addSeparator();
    QAction* all = add(tr("Select All"), QKeySequence::SelectAll,
                       RowCount() > 1 || !RowText(0).isEmpty(), &ReceiveMemo::selectAll);
    if (!editable)
        all->setShortcut(QKeySequence()); // Ctrl+A is the board's

    return menu;
}
