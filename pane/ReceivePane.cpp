// SPDX-License-Identifier: GPL-3.0-or-later
// Gathers a frame of received text and adds it to the pane in one step.
#include "ReceivePane.h"

#include "AnsiColours.h"
#include "ReceiveMemo.h"
#include "TimeStamp.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <utility>

namespace {
bool onlyMarks(QStringView text) {
    return std::all_of(text.begin(), text.end(), AnsiColours::IsMark);
}
} // namespace

ReceivePane::ReceivePane(ReceiveMemo* memo) : memo(memo) {
    flushTimer.setSingleShot(true);
    connect(&flushTimer, &QTimer::timeout, this, &ReceivePane::Flush);
    sinceFlush.start();
    memo->installEventFilter(this);
    memo->viewport()->installEventFilter(this);
}

void ReceivePane::AddListener(PaneListener* listener) {
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ReceivePane::RemoveListener(PaneListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void ReceivePane::ShowEvent(const QString& text, qint64 whenMs) {
    const std::vector<PaneListener*> hearing = std::exchange(listeners, {});
    SetArrivalTime(whenMs);
    StartNewLine(text, false);
    listeners = hearing;
    const bool atLineStart = EndsWithLineBreak();
    for (PaneListener* listener : listeners)
        listener->Event(text, whenMs, atLineStart);
}

void ReceivePane::StartLineApart(const QString& text, bool pairs) {
    const std::vector<PaneListener*> hearing = std::exchange(listeners, {});
    StartNewLine(text, pairs);
    listeners = hearing;
    const bool atLineStart = EndsWithLineBreak();
    for (PaneListener* listener : listeners)
        listener->LineApart(atLineStart);
}

void ReceivePane::HoldView() {
    const QScrollBar* bar = memo->verticalScrollBar();
    follow.Hold(bar->value(), bar->maximum());
}

void ReceivePane::ReleaseView() {
    follow.Release(memo->verticalScrollBar()->value());
}

bool ReceivePane::LastLineEmpty() const {
    const LineStore& store = memo->Store();
    return store.Line(store.End() - 1).isEmpty();
}

int ReceivePane::LineCount() {
    Flush();
    return int(memo->RowCount() - (LastLineEmpty() ? 1 : 0));
}

bool ReceivePane::IsEmpty() const {
    return !hasPending && memo->RowCount() == 1 && LastLineEmpty();
}

void ReceivePane::StartNewLine(const QString& text, bool pairs) {
    Queue(true, text, pairs);
}

void ReceivePane::ContinueLastLine(const QString& text, bool pairs) {
    Queue(false, text, pairs);
}

void ReceivePane::RequestFrame() {
    if (!flushTimer.isActive())
        flushTimer.start(int(MsUntilFrame()));
}

void ReceivePane::Clear() {
    hasPending = false;
    pendingText.clear();
    absorb = Absorb::Nothing;
    flushTimer.stop();
    memo->clear();
    follow.Reset();
    jumping = false;
    for (PaneListener* listener : listeners)
        listener->Cleared();
}

bool ReceivePane::EndsWithLineBreak() const {
    if (hasPending && !pendingText.isEmpty()) {
        // Colour marks after the line break leave the next text at a line's start.
        qsizetype end = pendingText.size();
        while (end > 0 && AnsiColours::IsMark(pendingText[end - 1]))
            --end;
        if (end > 0)
            return pendingText[end - 1] == QLatin1Char('\n');
    }
    return LastLineEmpty();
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
    if (!listeners.empty() && !piece.isEmpty()) {
        const QString heard = pairs ? piece : AnsiColours::WithoutMarks(piece);
        for (PaneListener* listener : listeners)
            listener->Added(heard, arrivalMs);
    }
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
            const QStringView between = QStringView(text).sliced(run, i - run);
            piece += between;
            if (!onlyMarks(between)) // a colour change between CR and LF keeps them one break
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
        if (!onlyMarks(QStringView(text).sliced(run)))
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
                // Colour marks alone do not begin the line: its first text does.
                const QStringView segment = QStringView(piece).sliced(run, i - run);
                const bool text = !onlyMarks(segment);
                if (lineStart && text)
                    pendingText += stamp;
                pendingText += segment;
                lineStart = lineStart && !text;
            }
            if (i < piece.size()) {
                pendingText += QLatin1Char('\n');
                lineStart = true;
            }
            run = i + 1;
        }
    }
}

bool ReceivePane::ReplaceTail(const QString& old, const QString& now, bool pairs) {
    bool replaced = false;
    if (hasPending && !pendingText.isEmpty()) {
        replaced = pendingPairs == pairs && pendingText.endsWith(old);
        if (replaced) {
            pendingText.chop(old.size());
            pendingText += now;
        }
    } else {
        replaced = memo->ReplaceTail(old, now);
    }
    // The record beside the pane follows only what the pane did.
    if (replaced)
        for (PaneListener* listener : listeners)
            listener->Replaced(old, now);
    return replaced;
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
        Flush();
        // Ctrl+End goes to the end, where the pane follows again (a view held on a match
        // that was already at the end does not move, so it would not say so by itself).
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::MoveToEndOfDocument))
            follow.ToEnd();
        break;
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

void ReceivePane::Insert(const QString& text, bool pairs) {
    // A user who scrolled back keeps the same text in view; otherwise the pane follows the end.
    QScrollBar* bar = memo->verticalScrollBar();
    const int scrolledTo = bar->value();
    // The pane follows new text until the view moves away from where the last insertion left
    // it (the user scrolled, or a match was shown), and again once it is back at the end.
    const bool followingEnd = follow.BeforeAdding(scrolledTo, bar->maximum());
    const LineStore& store = memo->Store();
    const qsizetype firstBefore = store.First();
    // Only the line that was last and those after it need painting.
    const qsizetype firstChanged = store.End() - 1;
    const qsizetype endBefore = store.End();
    memo->Append(text, pairs);
    memo->EndAppend();
    if (followingEnd && memo->HasSelection()) {
        // What the user selected stays selected (to copy it while data comes in).
        bar->setValue(bar->maximum());
    } else if (followingEnd) {
        memo->MoveCaretToEnd();
    } else {
        const qsizetype removed = store.First() - firstBefore;
        bar->setValue(int(std::max<qsizetype>(0, scrolledTo - removed)));
    }
    follow.Added(bar->value());
    jumping = followingEnd && store.End() - endBefore >= std::max(1, memo->RowsInView());
    memo->RepaintFrom(firstChanged);
}
