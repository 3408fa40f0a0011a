// SPDX-License-Identifier: GPL-3.0-or-later
// What the receive pane tells each record kept beside it (a text log): the text as it is shown.
#pragma once

#include <QString>
#include <QtGlobal>

// What the pane is given, for a record kept beside it (the session log).
class PaneListener {
  public:
    virtual ~PaneListener() = default;
    // Text added after everything the pane holds; '\n' ends a line. `arrivalMs`: when its
    // bytes were read (milliseconds since the epoch).
    virtual void Added(const QString& text, qint64 arrivalMs) = 0;
    // The pane's last characters `old` became `now` (a cut character completed).
    virtual void Replaced(const QString& old, const QString& now) = 0;
    // The pane was emptied: what comes next starts a line.
    virtual void Cleared() = 0;
    // A line of the port's own came (ON, lost, back): `text` at `whenMs`, on a line of its own
    // in the pane, which is at a line's start afterwards when `atLineStart`. Not received text.
    virtual void Event(const QString& text, qint64 whenMs, bool atLineStart) {
        (void)text, (void)whenMs, (void)atLineStart;
    }
    // A line that is not received text (a command sent) came on a line of its own; the pane is
    // at a line's start afterwards when `atLineStart`.
    virtual void LineApart(bool atLineStart) { (void)atLineStart; }
};
