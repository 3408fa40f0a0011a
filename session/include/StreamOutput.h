// SPDX-License-Identifier: GPL-3.0-or-later
// Where a receive stream's text goes (the pane), and the two things the stream asks back of
// it: whether it holds anything, and whether its end is still what the stream put there.
#pragma once

#include <QString>
#include <QtGlobal>

class StreamOutput {
  public:
    virtual ~StreamOutput() = default;
    // When the bytes of the text given from now on were read (milliseconds since the epoch).
    virtual void SetArrivalTime(qint64 msSinceEpoch) = 0;
    // Nothing shown and nothing waiting to be: the next text starts a line.
    virtual bool IsEmpty() const = 0;
    // Text on a line of its own; `pairs`: hex pairs, kept whole at a wrap.
    virtual void StartNewLine(const QString& text, bool pairs) = 0;
    // Text after everything shown; a line break in it ends its line there.
    virtual void ContinueLastLine(const QString& text, bool pairs) = 0;
    // The last characters, when they are still `old`, become `now`; false when anything else
    // came after them (text typed at the end, a port's line): then nothing changes.
    virtual bool ReplaceTail(const QString& old, const QString& now, bool pairs) = 0;
    // Text on a line of its own that was not received (a command sent): shown, but no record
    // kept beside the output takes it for received text. A line break in it ends its line.
    virtual void StartLineApart(const QString& text, bool pairs) { StartNewLine(text, pairs); }
    // Everything shown goes.
    virtual void Clear() = 0;
    // Milliseconds until the output shows its next frame: text handed over sooner only waits.
    virtual qint64 MsUntilFrame() const { return 0; }
    // What was handed over shows now if its frame is due, with the wake-up that brought it,
    // not on a wake-up of its own just after.
    virtual void ShowFrameIfDue() {}
};
