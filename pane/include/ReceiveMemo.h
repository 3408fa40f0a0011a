// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's text field: the lines it holds in a line store, drawn on a monospace grid.
// Only the rows in view are laid out and painted; a frame that adds text repaints the rows that
// changed and moves the pixels of those that stay. Display lines that the program wrapped are
// one line again in whatever leaves the pane (copy, find, save, the accessible text).
#pragma once

#include "LatestPass.h"
#include "LineStore.h"
#include "PaneTyping.h"
#include "PaneWrap.h"

#include <QAbstractScrollArea>
#include <QRawFont>
#include <QString>
#include <utility>

class QMenu;

class ReceiveMemo : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit ReceiveMemo(QWidget* parent = nullptr);

    // Half-width columns of one display line: 32 hex pairs, the ruler's "01" to "32".
    static constexpr int kColumns = kPaneColumns;
    // Columns of a text row from now on: kColumns, or as many as the pane is wide when it is
    // wider. Rows already wrapped keep their width.
    int TextColumns() const { return textColumns; }
    // Space between the pane's edge and its text, in pixels (the rulers keep the same).
    static constexpr int kMargin = 1;

    // The lines, as display rows: 0 is the oldest kept. An empty last row after a final line
    // break counts, as a text field's last empty line does.
    const LineStore& Store() const { return store; }
    qsizetype RowCount() const { return store.Count(); }
    QString RowText(qsizetype row) const;
    // The rows joined by '\n' (a wrapped row on a line of its own, as shown).
    QString toPlainText() const;
    // Positions count every character of the rows and one separator after each row.
    qsizetype CharacterCount() const { return store.Length(); }
    // The text between two positions, a wrapped row joined to the row before it: what the
    // data and the line rules made, without the pane's own breaks.
    QString TextBetween(qsizetype from, qsizetype to) const;
    // All of `lines` as TextBetween gives it; for a copy of Store() on another thread.
    static QString JoinedText(const LineStore& lines);
    // The text between two positions as the rows stand, each row ended by '\n' (what a
    // screen reader counts positions in).
    QString RowsBetween(qsizetype from, qsizetype to) const;
    // The word around a position (a run of letters, digits and '_', or one other character),
    // as positions.
    std::pair<qsizetype, qsizetype> WordAround(qsizetype position) const;

    // Received text after everything the pane holds, '\n' ending a line; a row that would
    // pass kColumns (text: TextColumns) wraps (hex pairs kept whole, text after its last blank that
    // lets the next word fit). Returns the rows it began.
    qsizetype Append(QStringView text, bool pairs);
    // Replaces the pane's last characters, when they are still `old`, by `now`.
    bool ReplaceTail(QStringView old, QStringView now);
    // Replaces everything (wrapped as text), the caret at the start.
    void SetText(QStringView text);
    void clear();
    // Received text goes in by Append, then EndAppend and RepaintFrom: the scroll bar learns the
    // new size once, the view may then move (rows that stay are moved, not drawn again), and
    // RepaintFrom paints the rows from absolute row `firstChanged` (a number of Store()) to
    // the bottom; below First(), everything.
    void EndAppend();
    void RepaintFrom(qsizetype firstChanged);

    // The caret and the selection (anchor to caret) as positions.
    qsizetype CaretPosition() const;
    qsizetype SelectionStart() const;
    qsizetype SelectionEnd() const;
    bool HasSelection() const { return anchor.line != caret.line || anchor.index != caret.index; }
    QString SelectedText() const;
    // Selects from `anchorAt` to `caretAt` and scrolls the caret into view.
    void Select(qsizetype anchorAt, qsizetype caretAt);
    // The same between places of Store(), numbered as it numbers its lines.
    void Select(LineStore::Place anchorAt, LineStore::Place caretAt);
    // The caret to the end, nothing selected, the end in view.
    void MoveCaretToEnd();
    void selectAll();
    void copy();
    void cut();
    void paste();
    // Types `text` at the caret, over the selection (what a user types stays in the pane).
    void InsertText(QStringView text);

    // Viewport geometry: the position nearest a point, the caret's rectangle at a position,
    // and the rows wholly in view.
    qsizetype PositionAt(QPoint point) const;
    QRect CaretRect(qsizetype position) const;
    int RowsInView() const;
    void EnsureVisible(qsizetype position);
    // Pixels at the bottom the rows leave free (for a box that stands over the pane); a view
    // at the end stays at the end.
    void ReserveBottom(int pixels);
    // Cut, Copy, Paste, Delete and Select All, as a text field offers them.
    QMenu* CreateContextMenu(QWidget* parent);

    // --- A terminal's screen in the pane (TerminalPane) ---
    // Keys, input-method text and pastes go to `typing` instead of into the pane; nullptr:
    // the pane's own editing. Not owned.
    void SetTyping(PaneTyping* typing) { this->typing = typing; }
    // The terminal's cursor, a block on line `line` (a number of Store()) at cell `column`;
    // a line below First(): none.
    void SetTerminalCursor(qsizetype line, int column);
    // Whole cells that fit across the view.
    int ColumnsInView() const;
    // The lines from `first` on (a number of Store()) become `rows`, in their styles, never
    // wrapped; the last row is the open last line. What changed is painted at the next paint,
    // and a view at the end stays there. At the cost of the lines that go and come.
    template <typename Rows> void SetRowsFrom(qsizetype first, const Rows& rows) {
        store.Truncate(first);
        bool begun = false;
        for (const CellStyle::Row& row : rows) {
            if (begun)
                store.Append(u"\n");
            begun = true;
            AppendStyled(row);
        }
        EndRows(first);
    }

    // The font's size in pixels, kept from kSmallestFont to kLargestFont; Ctrl+wheel over the
    // pane steps it a pixel a notch. Rows, line height and scroll range follow the font, and
    // rows wider than the view (a large font) scroll sideways.
    static constexpr int kSmallestFont = 8;
    static constexpr int kLargestFont = 48;
    int FontPixelSize() const;
    // Sets the size, kept within the range; FontSizeChanged tells of a change.
    void SetFontPixelSize(int pixels);

  signals:
    void selectionChanged();
    void cursorPositionChanged();
    void FontSizeChanged(int pixels);
    // The rows or the columns in view changed (a resize, another font size).
    void GridChanged();

  protected:
    bool event(QEvent* event) override;
    // While a terminal's pane has the focus: Alt pressed alone goes nowhere, so that the menu
    // bar does not take the keys after it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Long copies on the pool: one under way, the newest waiting (CopyToClipboard).
    mutable LatestPass copies;
    using Place = LineStore::Place;
    Place Clamped(Place place) const;
    // The selection's ends, the earlier first.
    std::pair<Place, Place> Ordered() const;
    qsizetype ToPosition(Place place) const;
    Place ToPlace(qsizetype position) const { return Clamped(store.PlaceOf(position)); }
    qsizetype TopLine() const;
    int RowY(qsizetype line) const;
    int ScrolledAcross() const; // pixels the rows are scrolled to the left
    int ColumnOf(qsizetype line, qsizetype index) const;
    void UpdateMetrics();
    void SyncTop();
    void UpdateTextColumns();
    void AppendStyled(const CellStyle::Row& row);
    void EndRows(qsizetype firstChanged);
    void UpdateScrollRange();
    void UpdateRow(qsizetype line);
    // Rows of a data line wrapped again around an edit, each way at most.
    static constexpr qsizetype kRewrapRows = 200;
    // Replaces the text between two places by `text` ('\n' a line break) and rewraps the
    // changed lines; the caret goes after the new text.
    // `wholeLine`: the data line's rows around it too (a user's edit); otherwise only the rows
    // of the change (the last row's tail, keeping the colours of the rows before it).
    void ReplaceRange(Place from, Place to, QStringView text, bool wholeLine = true);
    void SetCaret(Place place, bool keepAnchor);
    // Scrolls sideways, where rows are wider than the view, until the caret's column shows:
    // after a selection made by the program (find) or a key, not while the pane follows a
    // stream (the view would jump along the last row).
    void ShowCaretColumn();
    void TellScreenReader();
    void PaintRow(QPainter& painter, qsizetype line, int y);
    // One stretch of a row without tabs, its characters at `column` (cells from the left).
    void DrawStretch(QPainter& painter, QStringView text, const int* column, int y, bool bold);
    void CopyToClipboard(bool selectionBuffer) const;
    Place WordStart(Place place) const;
    Place WordEnd(Place place) const;
    // The rows of the data line that `place` is on, from the first's start to the last's end.
    std::pair<Place, Place> DataLineAround(Place place) const;

    LineStore store;
    Place anchor, caret;
    PaneTyping* typing = nullptr;
    Place terminalCursor{-1, 0}; // the line, and the cell (not the index) on it
    QRawFont glyphs;             // the pane's font, for drawing glyphs at their cells
    QRawFont boldGlyphs;         // its bold face
    // Whether every printable ASCII glyph of the font (plain, bold) fits in a cell: then a
    // stretch of ASCII needs no look at its glyphs' widths.
    bool asciiFits[2] = {false, false};
    // Draws one character (with its marks) on its own, at `x`, narrowed into `cells`.
    void DrawOnItsOwn(QPainter& painter, QStringView cluster, qreal x, int y, int cells);
    qreal cellWidth = 6;
    int textColumns = kColumns; // a text row's width from now on
    int widestRow = kColumns;   // the widest a row kept may be: how far the view scrolls across
    int rowsInViewSeen = 0;     // the grid as GridChanged last told it
    int columnsSeen = 0;
    int lineHeight = 12;
    int ascent = 10;
    qsizetype shownTop = 0; // the top row the viewport's pixels show
    bool selecting = false; // the left button is down
    int wheelRemainder = 0; // Ctrl+wheel turned short of a whole step, in eighths of a degree
    // The last double click: a third click soon after at the same place selects the line.
    bool doubleClicked = false;
    quint64 doubleClickTime = 0; // the event's time stamp, in milliseconds
    QPoint doubleClickedAt;
};
