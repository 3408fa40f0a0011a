// SPDX-License-Identifier: GPL-3.0-or-later
// What the pane shows of the received text: the line rules (CR, LF and CR LF one line break,
// a new line by time, arrival times), applied as text comes, and a frame's text added to the
// pane in one step: laid out and scrolled once a frame instead of once a chunk.
#pragma once

#include "LineStore.h"
#include "PaneListener.h"
#include "StreamOutput.h"
#include "ViewFollow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

class ReceiveMemo;

class ReceivePane : public QObject, public StreamOutput {
    Q_OBJECT

  public:
    explicit ReceivePane(ReceiveMemo* memo);

    // Received text is shown at most this long after it came (kJumpIntervalMs while a stream
    // scrolls past).
    static constexpr int kFlushIntervalMs = 50;
    // While each frame brings at least as many rows as the pane shows, nobody reads the
    // stream row by row: frames come this far apart instead, as a terminal's jump scroll
    // does, and each paints the view once. A frame that brings fewer, or a view scrolled back,
    // returns to kFlushIntervalMs; text after a pause of this long shows at once either way.
    static constexpr int kJumpIntervalMs = 100;

    // Display lines the pane holds at least (LineStore::Limits); past them, or past 96 Mi
    // characters, the oldest leave a block at a time, as a terminal's scroll-back does, so
    // it holds up to a block's lines more. Bounds its memory (README).
    static constexpr int kCapacityLines = 1'000'000;
    static_assert(kCapacityLines == LineStore::Limits{}.lines);

    // Lines, not counting an empty last line after a final line break (text still to be
    // shown is shown first).
    int LineCount();
    // No line, and nothing waiting to be shown.
    bool IsEmpty() const override;
    // What comes next starts a line: the pane (with what waits) is empty or ends with a line
    // break.
    bool EndsWithLineBreak() const;
    // Text on a line of its own: after a line break, unless the pane already ends with one.
    // `pairs` keeps hex pairs whole at the wrap.
    void StartNewLine(const QString& text, bool pairs) override;
    // Text after everything the pane holds; a line break that came ends its line there.
    void ContinueLastLine(const QString& text, bool pairs) override;
    // Replaces the pane's last characters, when they are still `old`, by `now` (a mark shown
    // for a cut character, completed by its rest; a partial hex row, `pairs`, taken back for
    // its longer self). False when the pane changed since.
    bool ReplaceTail(const QString& old, const QString& now, bool pairs = false) override;
    // Makes sure the next frame comes, though nothing new waits to be shown.
    void RequestFrame();
    // The view stays where it is while text comes (a match found at the end would scroll
    // away), until the user takes it back to the end or ReleaseView comes.
    void HoldView();
    // The hold is over (the find box closed): a view held at the end that did not move since
    // follows the end again, as it did before; one held further up stays there.
    void ReleaseView();
    // Milliseconds until the pane may show a frame again: 0 once the frame interval
    // (kFlushIntervalMs, or kJumpIntervalMs) has passed since the last, give or take
    // kFrameSlackMs. The slack lets a frame come with a wake-up due anyway (the window's take,
    // whose clock rounds its milliseconds apart from this one), instead of on a timer of its
    // own a millisecond later.
    qint64 MsUntilFrame() const override {
        const qint64 left = (jumping ? kJumpIntervalMs : kFlushIntervalMs) - sinceFlush.elapsed();
        return left <= kFrameSlackMs ? 0 : left;
    }
    static constexpr qint64 kFrameSlackMs = 2;
    void ShowFrameIfDue() override {
        if (hasPending && MsUntilFrame() == 0)
            Flush();
    }
    // Empties the pane, dropping what was still to be shown.
    void Clear() override;
    // Shows what is waiting now. An error while the pane is updated clears it: the waiting
    // text is lost from the display.
    void Flush();
    // Called at the start of every flush, before what waits is shown: the last chance to add
    // to this frame.
    void SetFrameEndHandler(std::function<void()> handler) { frameEnd = std::move(handler); }
    // Told of everything added from now on, after those told already; each at most once.
    void AddListener(PaneListener* listener);
    // Told of nothing more once this returns.
    void RemoveListener(PaneListener* listener);
    // A line of the port's own (ON, lost, back) at `whenMs`, on a line of its own: the
    // listeners hear it as an event, not as received text.
    void ShowEvent(const QString& text, qint64 whenMs);
    // A line of its own that is not received text (a command sent): the listeners hear only
    // where the pane's line stands after it.
    void StartLineApart(const QString& text, bool pairs) override;
    // When the bytes of the text queued from now on were read (milliseconds since the epoch).
    void SetArrivalTime(qint64 msSinceEpoch) override { arrivalMs = msSinceEpoch; }
    // Lines that start from now on begin with the local time of their first byte.
    void ShowArrivalTimes(bool show) { showArrivalTimes = show; }
    bool ShowsArrivalTimes() const { return showArrivalTimes; }

  protected:
    // What the user types or clicks in the pane comes after what was received before.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // How the next CR or LF is taken: a CR LF is one line break however the reads cut it,
    // and a line break right after a new line by time is that same new line.
    enum class Absorb { Nothing, LineFeed, AnyBreak };
    void Queue(bool newLine, const QString& text, bool pairs);
    // `text` onto `piece` with each CR, LF and CR LF made one '\n'.
    void AppendLines(QString& piece, const QString& text);
    void AppendToPending(const QString& piece, bool atLineStart);
    void FlushPending();
    void Insert(const QString& text, bool pairs);
    bool LastLineEmpty() const;

    ReceiveMemo* memo;
    QString pendingText; // to go after the pane's end; '\n' ends a line
    bool pendingPairs = false;
    bool hasPending = false;
    Absorb absorb = Absorb::Nothing;
    bool endingFrame = false;
    ViewFollow follow;    // whether new text scrolls into view
    bool jumping = false; // the last frame scrolled a whole view: kJumpIntervalMs
    std::function<void()> frameEnd;
    std::vector<PaneListener*> listeners;
    bool showArrivalTimes = false;
    qint64 arrivalMs = 0;
    QTimer flushTimer;
    QElapsedTimer sinceFlush;
};
