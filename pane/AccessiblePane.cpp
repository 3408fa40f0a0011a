// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's accessible text interface: positions count each row and one '\n' after it, as the
// text a plain text field gives a screen reader does.
#include "AccessiblePane.h"

#include "ReceiveMemo.h"

#include <QAccessibleWidget>

namespace {
// Presents the pane to Qt's accessibility layer as an editable, multi-line text of flat int
// positions. Calls for the selection, caret and geometry go to the ReceiveMemo; the before and
// after queries are built on textAtOffset, which finds a range and reads it through RowsBetween.
// paneFactory creates the object once InstallPaneAccessibility has registered it. No text is held
// here, so each answer reflects the pane at the time of the call.
class AccessiblePane : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit AccessiblePane(ReceiveMemo* pane)
        : QAccessibleWidget(pane, QAccessible::EditableText) {}

    // The cast must come before the conversion to void*: the text interface is a second base, at
    // another address than the object's first one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.editable = true;
        s.selectableText = true;
        return s;
    }

    // The text of the pane is told through the text interface, not as one value: a full pane
    // holds tens of megabytes.
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? QString() : QAccessibleWidget::text(kind);
    }

    // There is at most one selection, index 0; any other index, or no selection, gives the empty
    // range 0, 0.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && pane()->HasSelection()) {
            *start = int(pane()->SelectionStart());
            *end = int(pane()->SelectionEnd());
        }
    }
    int selectionCount() const override { return pane()->HasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Collapses the selection onto the caret, which stays where it is.
    void removeSelection(int) override {
        pane()->Select(pane()->CaretPosition(), pane()->CaretPosition());
    }
    void setSelection(int, int start, int end) override { pane()->Select(start, end); }
    int cursorPosition() const override { return int(pane()->CaretPosition()); }
    void setCursorPosition(int position) override { pane()->Select(position, position); }
    // Takes the ends in either order and cuts a long range at kLongestAccessibleText from its
    // lower end. The sum is made in qsizetype, so a start near the int limit doesn't overflow.
    QString text(int start, int end) const override {
        const qsizetype from = std::min(start, end);
        return pane()->RowsBetween(
            from, std::min<qsizetype>(std::max(start, end), from + kLongestAccessibleText));
    }
    // The '\n' counted after the last row is left out: rows "ab" and "c" take 5 positions and
    // report 4.
    int characterCount() const override { return int(pane()->CharacterCount() - 1); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        const qsizetype count = pane()->CharacterCount() - 1;
        // An offset outside the text is pulled to its nearest end; at the very end, CharBoundary
        // gives an empty range.
        qsizetype from = std::clamp<qsizetype>(offset, 0, count), to = from;
        switch (boundary) {
        case QAccessible::CharBoundary:
            to = std::min(count, from + 1);
            break;
        case QAccessible::WordBoundary:
            std::tie(from, to) = pane()->WordAround(from);
            break;
        // Only the tail of the text, so that a full pane isn't copied whole.
        case QAccessible::NoBoundary:
            from = std::max<qsizetype>(0, count - kLongestAccessibleText);
            to = count;
            break;
        // With rows "ab" and "cde", offset 4 gives 3 to 6. Offset 2, the '\n', belongs to the row
        // before it and gives 0 to 2.
        default: { // a line, sentence or paragraph: the row
            const LineStore& rows = pane()->Store();
            const qsizetype line = rows.PlaceOf(from).line;
            from = rows.OffsetOf(line);
            to = from + rows.Line(line).size();
            break;
        }
        }
        *start = int(from);
        *end = int(to);
        return pane()->RowsBetween(from, to);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        int s = 0, e = 0;
        textAtOffset(offset, boundary, &s, &e);
        if (s <= 0) {
            *start = *end = 0;
            return {};
        }
        // For a row, s - 1 is the '\n' ending the previous row, which PlaceOf counts to that row.
        return textAtOffset(s - 1, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        int s = 0, e = 0;
        textAtOffset(offset, boundary, &s, &e);
        if (e >= characterCount()) {
            *start = *end = characterCount();
            return {};
        }
        // A character's end is already the next character's offset; a row's end is its '\n', so
        // one more step reaches the next row.
        return textAtOffset(e + (boundary == QAccessible::CharBoundary ? 0 : 1), boundary, start,
                            end);
    }

    QRect characterRect(int offset) const override {
        QRect rect = pane()->CaretRect(offset);
        // Every character is reported as wide as a '0', whatever its own width.
        rect.setWidth(pane()->fontMetrics().horizontalAdvance(QLatin1Char('0')));
        return QRect(pane()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return int(pane()->PositionAt(pane()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int) override { pane()->EnsureVisible(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    // The cast holds because the constructor accepts nothing but a ReceiveMemo.
    ReceiveMemo* pane() const { return static_cast<ReceiveMemo*>(widget()); }
};

// Qt asks with the object's class name, then those of its base classes; nullptr leaves the object
// to other factories.
QAccessibleInterface* paneFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ReceiveMemo") && object && object->isWidgetType())
        return new AccessiblePane(static_cast<ReceiveMemo*>(object));
    return nullptr;
}
} // namespace

void InstallPaneAccessibility() {
    // The static's initialiser runs once, so repeated calls don't register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(paneFactory);
        return true;
    }();
    (void)installed;
}
