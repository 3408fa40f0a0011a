// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's text field: display lines that the program wrapped are one line again in
// whatever leaves the pane (copy, drag, the selection).
#pragma once

#include <QPlainTextEdit>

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

  protected:
    QMimeData* createMimeDataFromSelection() const override;
};
