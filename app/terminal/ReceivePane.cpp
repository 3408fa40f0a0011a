// SPDX-License-Identifier: GPL-3.0-or-later
// Inserts received text into the pane block by block through a text cursor.
#include "ReceivePane.h"

#include "ReceiveMemo.h"

#include <QEvent>
#include <QPlainTextEdit>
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

ReceivePane::ReceivePane(QPlainTextEdit* memo) : memo(memo) {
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

void ReceivePane::Clear() {
    hasPending = false;
    pendingText.clear();
    flushTimer.stop();
    memo->clear();
}

void ReceivePane::Queue(bool newLine, const QString& text, bool pairs) {
    // Continuing joins what waits, unless that ends with a line break: the last line is then
    // the one before the break, not the text's end.
    const bool joins = hasPending && !newLine && pairs == pendingPairs &&
                       !pendingText.endsWith(QLatin1Char('\n')) &&
                       !pendingText.endsWith(QLatin1Char('\r'));
    if (hasPending && !joins)
        Flush();
    if (joins) {
        pendingText += text;
    } else {
        pendingText = text;
        pendingNewLine = newLine;
        pendingPairs = pairs;
        hasPending = true;
    }
    if (!flushTimer.isActive())
        flushTimer.start(int(std::max<qint64>(0, kFlushIntervalMs - sinceFlush.elapsed())));
}

void ReceivePane::Flush() {
    flushTimer.stop();
    if (!hasPending)
        return;
    hasPending = false;
    const QString text = std::exchange(pendingText, QString());
    sinceFlush.restart();
    try {
        Insert(pendingNewLine, text, pendingPairs);
    } catch (...) {
        memo->clear();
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

void ReceivePane::Insert(bool newLine, const QString& text, bool pairs) {
    QTextDocument* doc = memo->document();
    // Every line break and every wrap adds a block (a wide character takes two columns).
    const qsizetype breaks = text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'));
    const qsizetype columns = pairs ? text.size() : 2 * text.size();
    if (doc->blockCount() + 2 + columns / kColumns + breaks > kCapacityLines)
        throw Full();

    QTextBlock target = doc->lastBlock();
    QTextCursor cursor(doc);
    int used = 0;
    if (target.length() <= 1) {
        // An empty last block: a new line goes into it; continuing goes onto the line before.
        if (!newLine && target.previous().isValid())
            target = target.previous();
        used = target == doc->lastBlock() ? 0 : columnsOf(target.text());
        cursor.setPosition(target.position() + target.length() - 1);
    } else {
        cursor.movePosition(QTextCursor::End);
        if (newLine) {
            cursor.insertBlock();
            cursor.block().setUserState(kDataLine);
        } else
            used = columnsOf(target.text());
    }

    cursor.beginEditBlock();
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run);
        run.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            flush();
            cursor.insertBlock();
            cursor.block().setUserState(kDataLine);
            used = 0;
            i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            continue;
        }
        // A hex pair with its blank is never cut; a character takes one or two columns.
        const qsizetype unit = pairs ? std::min<qsizetype>(3, n - i) : 1;
        const int width = pairs ? int(unit) : advance(c, used) - used;
        if (used > 0 && used + width > kColumns) {
            flush();
            used = pairs ? WrapHere(cursor) : WrapAfterBlank(cursor, width);
        }
        run += QStringView(text).sliced(i, unit);
        used += width;
        i += unit;
    }
    flush();
    cursor.endEditBlock();
    memo->setTextCursor(cursor);
}
