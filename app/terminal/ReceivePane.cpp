// SPDX-License-Identifier: GPL-3.0-or-later
// Inserts received text into the pane block by block through a text cursor.
#include "ReceivePane.h"

#include "ReceiveMemo.h"
#include "TimeStamp.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace {
// East Asian wide characters take two half-width columns.
int columnsOf(QChar c) {
    const char16_t u = c.unicode();
    if (c.isLowSurrogate())
        return 0;
    if (c.isHighSurrogate())
        return 2;
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

// The column after `c` when it stands at column `used`; a tab goes to the next 8-column stop.
int advance(QChar c, int used) {
    return c == QLatin1Char('\t') ? (used / 8 + 1) * 8 : used + columnsOf(c);
}

int columnsOf(QStringView text) {
    int used = 0;
    for (QChar c : text)
        used = advance(c, used);
    return used;
}
} // namespace

ReceivePane::ReceivePane(ReceiveMemo* memo) : memo(memo) {
    flushTimer.setSingleShot(true);
    connect(&flushTimer, &QTimer::timeout, this, &ReceivePane::Flush);
    sinceFlush.start();
    memo->installEventFilter(this);
    memo->viewport()->installEventFilter(this);
}

int ReceivePane::LineCount() {
    Flush();
    const QTextDocument* doc = memo->document();
    const bool emptyLast = doc->lastBlock().length() <= 1;
    return doc->blockCount() - (emptyLast ? 1 : 0);
}

bool ReceivePane::IsEmpty() const {
    const QTextDocument* doc = memo->document();
    return !hasPending && doc->blockCount() == 1 && doc->lastBlock().length() <= 1;
}

void ReceivePane::StartNewLine(const QString& text, bool pairs) {
    Queue(true, text, pairs);
}

void ReceivePane::ContinueLastLine(const QString& text, bool pairs) {
    Queue(false, text, pairs);
}

void ReceivePane::RequestFrame() {
    if (!flushTimer.isActive())
        flushTimer.start(int(std::max<qint64>(0, kFlushIntervalMs - sinceFlush.elapsed())));
}

void ReceivePane::Clear() {
    hasPending = false;
    pendingText.clear();
    absorb = Absorb::Nothing;
    flushTimer.stop();
    memo->clear();
    followingEnd = true;
    leftAt = -1;
    if (listener)
        listener->Cleared();
}

bool ReceivePane::EndsWithLineBreak() const {
    if (hasPending && !pendingText.isEmpty())
        return pendingText.endsWith(QLatin1Char('\n'));
    return memo->document()->lastBlock().length() <= 1;
}

void ReceivePane::Queue(bool newLine, const QString& text, bool pairs) {
    // Hex pairs and text wrap differently: what waits in the other way is shown first.
    if (hasPending && pairs != pendingPairs)
        FlushPending();
    if (!hasPending) {
        pendingPairs = pairs;
        hasPending = true;
    }
    const bool atLineStart = EndsWithLineBreak();
    QString piece;
    if (newLine && !atLineStart) {
        piece += QLatin1Char('\n');
        absorb = Absorb::AnyBreak;
    }
    if (pairs) {
        piece += text;
        if (!text.isEmpty())
            absorb = Absorb::Nothing;
    } else {
        AppendLines(piece, text);
    }
    if (listener && !piece.isEmpty())
        listener->Added(piece, arrivalMs);
    AppendToPending(piece, atLineStart);
    RequestFrame();
}

void ReceivePane::AppendLines(QString& piece, const QString& text) {
    // CR, LF and CR LF each end a line, whatever read they came in.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (i > run) {
            piece += QStringView(text).sliced(run, i - run);
            absorb = Absorb::Nothing;
        }
        run = i + 1;
        if (c == QLatin1Char('\r')) {
            if (absorb != Absorb::AnyBreak)
                piece += QLatin1Char('\n');
            absorb = Absorb::LineFeed;
        } else {
            if (absorb == Absorb::Nothing)
                piece += QLatin1Char('\n');
            absorb = Absorb::Nothing;
        }
    }
    if (run < text.size()) {
        piece += QStringView(text).sliced(run);
        absorb = Absorb::Nothing;
    }
}

void ReceivePane::AppendToPending(const QString& piece, bool atLineStart) {
    if (!showArrivalTimes) {
        pendingText += piece;
        return;
    }
    // Each line begins with the time its first byte was read.
    const QString stamp = LocalTimeStamp(arrivalMs).mid(11) + QLatin1Char(' ');
    bool lineStart = atLineStart;
    qsizetype run = 0;
    for (qsizetype i = 0; i <= piece.size(); ++i) {
        if (i == piece.size() || piece[i] == QLatin1Char('\n')) {
            if (i > run) {
                if (lineStart)
                    pendingText += stamp;
                pendingText += QStringView(piece).sliced(run, i - run);
                lineStart = false;
            }
            if (i < piece.size()) {
                pendingText += QLatin1Char('\n');
                lineStart = true;
            }
            run = i + 1;
        }
    }
}

bool ReceivePane::ReplaceTail(const QString& old, const QString& now) {
    if (listener)
        listener->Replaced(old, now);
    if (hasPending && !pendingText.isEmpty()) {
        if (pendingPairs || !pendingText.endsWith(old))
            return false;
        pendingText.chop(old.size());
        pendingText += now;
        return true;
    }
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(old.size()));
    if (cursor.selectedText() != old)
        return false;
    cursor.insertText(now);
    return true;
}

void ReceivePane::Flush() {
    // The frame's end may still add to it (the start of a character held back).
    if (frameEnd && !endingFrame) {
        endingFrame = true;
        frameEnd();
        endingFrame = false;
    }
    FlushPending();
}

void ReceivePane::FlushPending() {
    flushTimer.stop();
    if (!hasPending)
        return;
    hasPending = false;
    const QString text = std::exchange(pendingText, QString());
    sinceFlush.restart();
    try {
        Insert(text, pendingPairs);
    } catch (...) {
        memo->clear();
        absorb = Absorb::Nothing;
    }
}

bool ReceivePane::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::Drop:
        Flush();
        break;
    default:
        break;
    }
    return false;
}

int ReceivePane::WrapHere(QTextCursor& cursor) {
    cursor.insertBlock();
    cursor.block().setUserState(ReceiveMemo::kWrappedLine);
    return 0;
}

int ReceivePane::WrapAfterBlank(QTextCursor& cursor, int width) {
    // Only the display line being filled is looked at: at most kColumns characters.
    const QTextBlock line = cursor.block();
    const QString text = line.text();
    for (qsizetype i = text.size() - 1; i > 0; --i) {
        if (text[i - 1] != QLatin1Char(' ') && text[i - 1] != QLatin1Char('\t'))
            continue;
        const int rest = columnsOf(QStringView(text).sliced(i));
        if (rest + width > kColumns)
            break; // the word alone is longer than a line: cut it where it is
        cursor.setPosition(line.position() + int(i));
        cursor.insertBlock();
        cursor.block().setUserState(ReceiveMemo::kWrappedLine);
        cursor.movePosition(QTextCursor::EndOfBlock);
        return rest;
    }
    return WrapHere(cursor);
}

bool ReceivePane::DropOldestLines() {
    QTextDocument* doc = memo->document();
    if (doc->blockCount() <= kCapacityLines)
        return false;
    // Lines leave in batches: each removal costs about the same whatever its size.
    const int leaving = doc->blockCount() - (kCapacityLines - kLinesLeavingTogether);
    QTextCursor oldest(doc);
    oldest.setPosition(doc->findBlockByNumber(leaving).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    return true;
}

int ReceivePane::AppendText(QTextCursor& cursor, const QString& text, bool pairs) {
    int added = 0;
    cursor.beginEditBlock();
    int used = columnsOf(cursor.block().text());
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run);
        run.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            flush();
            cursor.insertBlock();
            cursor.block().setUserState(kDataLine);
            ++added;
            used = 0;
            ++i;
            continue;
        }
        // A hex pair with its blank is never cut; a character takes one or two columns.
        const qsizetype unit = pairs ? std::min<qsizetype>(3, n - i) : 1;
        const int width = pairs ? int(unit) : advance(c, used) - used;
        if (used > 0 && used + width > kColumns) {
            flush();
            used = pairs ? WrapHere(cursor) : WrapAfterBlank(cursor, width);
            ++added;
        }
        run += QStringView(text).sliced(i, unit);
        used += width;
        i += unit;
    }
    flush();
    cursor.endEditBlock();
    return added;
}

void ReceivePane::Insert(const QString& text, bool pairs) {
    QTextDocument* doc = memo->document();
    // A user who scrolled back keeps the same text in view; otherwise the pane follows the end.
    QScrollBar* bar = memo->verticalScrollBar();
    const int scrolledTo = bar->value();
    // The pane follows new text until the view moves away from where the last insertion left
    // it (the user scrolled, or a match was shown), and again once it is back at the end.
    if (leftAt >= 0 && scrolledTo != leftAt)
        followingEnd = scrolledTo >= bar->maximum();
    const int blocksBefore = doc->blockCount();
    // Only the line that was last and those after it need painting; lines that left the top
    // move everything.
    QTextBlock firstChanged = doc->lastBlock();

    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    int added = 0;
    memo->BeginAppend();
    try {
        added = AppendText(cursor, text, pairs);
        if (DropOldestLines())
            firstChanged = QTextBlock();
    } catch (...) {
        memo->EndAppend();
        throw;
    }
    memo->EndAppend();
    if (followingEnd && memo->textCursor().hasSelection()) {
        // What the user selected stays selected (to copy it while data comes in).
        bar->setValue(bar->maximum());
    } else if (followingEnd) {
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    } else {
        const int removed = blocksBefore + added - doc->blockCount();
        bar->setValue(std::max(0, scrolledTo - removed));
    }
    leftAt = bar->value();
    memo->RepaintFrom(firstChanged);
}
