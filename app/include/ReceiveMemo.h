// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's text field: display lines that the program wrapped are one line again in
// whatever leaves the pane (copy, drag, the selection), and received text costs a repaint of
// what changed only.
#pragma once

#include <QPlainTextEdit>

class QTextBlock;
class QTextDocument;

class ReceiveMemo : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit ReceiveMemo(QWidget* parent = nullptr);

    // The user state of a block that goes on the line before it: the program broke the line
    // there to fit the pane, not the data.
    static constexpr int kWrappedLine = 1;

    // The text between two positions of the pane, a wrapped display line joined to the line
    // before it: what the data and the line rules made, without the pane's own breaks.
    static QString LineText(const QTextDocument* document, int from, int to);

    // Received text goes in between these two calls. Qt's plain-text layout asks for a repaint
    // of everything shown at each change; meanwhile it is not heard, and EndAppend tells the
    // scroll bar the document's new size once. After EndAppend the view may move (Qt moves the
    // pixels that stay on screen); RepaintFrom then repaints from the top of `firstChanged`
    // (the line that was last before the text came) to the bottom of the pane.
    void BeginAppend();
    void EndAppend();
    void RepaintFrom(const QTextBlock& firstChanged);

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The tallest background fill at once, in pixels (see paintEvent).
    static constexpr int kFillStrip = 64;
};
