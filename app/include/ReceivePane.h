// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane as a list of display lines: each line is a block of its own, wrapped by
// the program at the pane's width, so that adding to the last line never re-lays a long paragraph.
// Text received within one frame reaches the pane in one insertion: laying out and scrolling
// once a frame instead of once a chunk.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <stdexcept>

class QPlainTextEdit;
class QTextCursor;

class ReceivePane : public QObject {
    Q_OBJECT

  public:
    explicit ReceivePane(QPlainTextEdit* memo);

    // Received text is shown at most this long after it came.
    static constexpr int kFlushIntervalMs = 50;

    // Half-width columns of one display line: 32 hex pairs, the ruler's "01" to "32".
    static constexpr int kColumns = 96;
    // Display lines the pane holds before it is cleared; bounds its memory (see README).
    static constexpr int kCapacityLines = 100000;

    // Raised when adding would take the pane past its capacity.
    struct Full : std::runtime_error {
        Full() : std::runtime_error("receive pane full") {}
    };

    // Lines, not counting an empty last line after a final line break (text still to be
    // shown is shown first).
    int LineCount();
    // No line, and nothing waiting to be shown.
    bool IsEmpty() const;
    // Text after everything the pane holds. `pairs` keeps hex pairs whole at the wrap.
    void StartNewLine(const QString& text, bool pairs);
    // Text at the end of the last non-empty line (before a final line break).
    void ContinueLastLine(const QString& text, bool pairs);
    // Empties the pane, dropping what was still to be shown.
    void Clear();
    // Shows what is waiting now. An error while the pane is updated (the pane is full, say)
    // clears it: the waiting text is lost from the display.
    void Flush();

  protected:
    // What the user types or clicks in the pane comes after what was received before.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Queue(bool newLine, const QString& text, bool pairs);
    void Insert(bool newLine, const QString& text, bool pairs);
    // Ends the display line at the cursor; the next goes on the same line of data. Returns the
    // columns the new display line holds.
    static int WrapHere(QTextCursor& cursor);
    // Text wraps after the last blank of the display line where the word after it and the
    // next character of `width` columns fit on a line of their own, else where it is.
    static int WrapAfterBlank(QTextCursor& cursor, int width);
    // The user state of a block that a line break of the data (or a new line by time) began.
    static constexpr int kDataLine = -1;

    QPlainTextEdit* memo;
    QString pendingText;
    bool pendingNewLine = false;
    bool pendingPairs = false;
    bool hasPending = false;
    QTimer flushTimer;
    QElapsedTimer sinceFlush;
};
