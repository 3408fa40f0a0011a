// SPDX-License-Identifier: GPL-3.0-or-later
// ReceiveStream: the view's rules applied read by read, the output told what to show.
#include "ReceiveStream.h"

#include "LocaleCodec.h"
#include "MsTime.h"
#include "ReceivedText.h"
#include "StreamOutput.h"

#include <QDateTime>

uint64_t ReceiveStream::Show(const uint8_t* bytes, uint32_t count, const ReceiveView& view,
                             qint64 arrivalMs, uint64_t readMs) {
    output.SetArrivalTime(arrivalMs < 0 ? QDateTime::currentMSecsSinceEpoch() : arrivalMs);
    const uint64_t now = readMs != 0 ? readMs : GetMsTime();
    const bool afterPause = now > lastReadMs + kLinePauseMs;
    if (hexRowsOn) {
        held.EndText();
        ShowAsRows(bytes, count, view.rowsAtPause && afterPause);
        lastReadMs = now;
        lineStartDue = false;
        return count;
    }
    const ReceivedText built = BuildReceivedText(bytes, count, view.text, view.lineBreaks);
    HeldCharacter::Joined joined;
    if (view.text) {
        joined = held.Join(built.bytes);
        // The pane's own marks are characters no text carries: one the board sent shows as
        // U+FFFD, whether it came whole or completed a cut one.
        AnsiColours::ReplaceMarkRange(joined.completed);
        if (view.colours)
            joined.text = colours.Take(joined.text);
        else
            AnsiColours::ReplaceMarkRange(joined.text);
    } else {
        held.EndText();
        joined.text = QString::fromLatin1(built.bytes);
    }
    const bool empty = output.IsEmpty();
    try {
        // A character cut at the last frame's end, shown as marks, is complete now. Where
        // something else came after the marks (text typed at the pane's end, a port's line),
        // they stay, and the character's rest shows where it came as a mark of its own:
        // nothing the board sent goes unseen.
        if (!joined.takeBack.isEmpty() &&
            !output.ReplaceTail(joined.takeBack, joined.completed, false))
            joined.text.prepend(QChar(QChar::ReplacementCharacter));
        // Text that is only the start of a character still takes its line: the character
        // shows there, with the rest or at the frame's end.
        // With '/' breaks every read goes on the last line; by the board's line ends only, a
        // read starts one only where something not the stream's came last.
        const bool byLineEnds = view.text && view.lineEndsOnly;
        const bool startsLine =
            !view.lineBreaks && (empty || (byLineEnds ? lineStartDue : afterPause));
        if (startsLine)
            output.StartNewLine(joined.text, !view.text);
        else
            output.ContinueLastLine(joined.text, !view.text);
    } catch (...) {
        output.Clear();
    }
    lastReadMs = now;
    lineStartDue = false;
    return uint64_t(built.count);
}

void ReceiveStream::ShowAsRows(const uint8_t* bytes, uint32_t count, bool rowOfItsOwn) {
    try {
        // The partial row at the output's end gives way to the rows that now take its bytes.
        // Where something came after it, or the read begins a row of its own, it stays, and its
        // row goes on below.
        bool continues = false;
        if (!hexRows.Shown().isEmpty()) {
            continues = !rowOfItsOwn && output.ReplaceTail(hexRows.Shown(), QString(), true);
            if (!continues)
                hexRows.KeepShown();
        }
        const QString rows = hexRows.Take(bytes, count);
        if (continues)
            output.ContinueLastLine(rows, true);
        else
            output.StartNewLine(rows, true);
    } catch (...) {
        output.Clear();
        hexRows.Restart();
    }
}

void ReceiveStream::ShowSent(const uint8_t* bytes, uint32_t count, const ReceiveView& view,
                             qint64 whenMs) {
    // A character cut at the last read's end shows as it stands: the command comes after it.
    ReleaseHeld(false);
    QString line;
    AnsiColours::AppendMarks(line, colours.Current(), kSentStyle);
    const ReceivedText built = BuildReceivedText(bytes, count, view.text, false);
    if (view.text) {
        QString text = LocaleCodec::ToQString(built.bytes);
        AnsiColours::ReplaceMarkRange(text);
        line += text;
    } else {
        line += QString::fromLatin1(built.bytes);
    }
    // The received text goes on in the style it had.
    AnsiColours::AppendMarks(line, kSentStyle, colours.Current());
    output.SetArrivalTime(whenMs);
    output.StartLineApart(line, !view.text);
    // A partial hex row stays as it stands; its bytes go on below the command.
    if (hexRowsOn && !hexRows.Shown().isEmpty())
        hexRows.KeepShown();
    LineEnded();
}

void ReceiveStream::ShowSkipped(uint64_t count, qint64 arrivalMs, const QString& note) {
    ReleaseHeld(true);
    // The bytes keep their offsets: the rows after the note go on where they would have been.
    if (hexRowsOn)
        hexRows.Skip(count);
    output.SetArrivalTime(arrivalMs);
    output.StartNewLine(note, false);
    LineEnded(); // what follows starts a line of its own
}

void ReceiveStream::ReleaseHeld(bool final) {
    const QString marks = held.Release(final);
    if (!marks.isEmpty())
        output.ContinueLastLine(marks, false);
}

void ReceiveStream::DropHeld() {
    held.Drop();
}

void ReceiveStream::EndColours() {
    QString plain;
    AnsiColours::AppendMarks(plain, colours.Current(), 0);
    if (!plain.isEmpty())
        output.ContinueLastLine(plain, false);
    colours.Reset();
}

void ReceiveStream::Clear() {
    output.Clear();
    hexRows.Restart();
    colours.Reset();
    held.Drop();
}

void ReceiveStream::ShowHexRows(bool on) {
    if (on == hexRowsOn)
        return;
    hexRowsOn = on;
    RestartHexRows();
}

void ReceiveStream::RestartHexRows() {
    if (!hexRows.Shown().isEmpty())
        output.StartNewLine(QString(), true);
    hexRows.Restart();
}
