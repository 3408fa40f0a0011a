// SPDX-License-Identifier: GPL-3.0-or-later
// The receive stream of one port: each read's bytes, with the time it was read, turned into
// the pane's text by the view's rules (hex pairs; text with the held character and the colour
// filter; hex rows with their text) and grouped into lines by the line pause.
#pragma once

#include "AnsiColours.h"
#include "HeldCharacter.h"
#include "HexRows.h"

#include <cstdint>

class StreamOutput;

// The view the window's boxes choose, as values.
struct ReceiveView {
    bool text = false;       // the bytes as text in the locale's charset; else hex pairs
    bool lineBreaks = false; // text only: a line break before each '/'
    bool colours = false;    // text only: colour sequences shown as colour, not as they came
    // Text only, '/' breaks off: a new line only where the board ends one (CR, LF, CR LF), not
    // after a pause, so that a prompt and its echo, or a line of progress dots, stay whole.
    bool lineEndsOnly = false;
    // Hex rows: a read after a pause begins a row of its own (at its offset, the columns before
    // it blank), so that one frame's bytes never share a row with the last one's.
    bool rowsAtPause = false;
    // Each command sent shows on a line of its own among the received ones (ShowSent).
    bool showSent = false;
};

// The window's thread, as its output is; nothing here waits. Every call returns once the
// output has been given what it shows.
class ReceiveStream {
  public:
    // A read that comes this long after the last starts a new line.
    static constexpr uint64_t kLinePauseMs = 100;
    // The colour sent commands show in (AnsiColours' numbering: dark blue).
    static constexpr AnsiColours::Style kSentStyle = 5;

    explicit ReceiveStream(StreamOutput& output) : output(output) {}

    // One read: `arrivalMs` when it was read (milliseconds since the epoch), `readMs` the same
    // moment by MonotonicMsTime (0: GetMsTime now). What it adds to the Receive counter.
    uint64_t Show(const uint8_t* bytes, uint32_t count, const ReceiveView& view, qint64 arrivalMs,
                  uint64_t readMs);
    // Bytes read and counted, never shown (the window fell behind): `note` on a line of its
    // own; the hex rows' offset passes them.
    void ShowSkipped(uint64_t count, qint64 arrivalMs, const QString& note);
    // The start of a character still waiting for its rest shows as it stands, where it came;
    // `final`: its rest can no longer complete it (the view changes).
    void ReleaseHeld(bool final);
    // The start of a character still waiting is forgotten (a new session).
    void DropHeld();
    // Text from now on in the pane's own look; the filter forgets a cut sequence.
    void EndColours();
    // The output is emptied and the stream begins again: rows at offset 0, no colour.
    void Clear();
    // Hex rows on or off (they apply in the hex view only); a change restarts them.
    void ShowHexRows(bool on);
    bool HexRowsOn() const { return hexRowsOn; }
    // What comes next begins the rows again at offset 0, on a line of its own; a partial row
    // shown stays as it stands.
    void RestartHexRows();
    // A command the port took: on a line of its own, in the view's form (hex pairs, or text
    // in the locale's charset) and in the colour of sent lines, stamped `whenMs`. Text logs
    // have their own line for it: the output shows it apart from the received text.
    void ShowSent(const uint8_t* bytes, uint32_t count, const ReceiveView& view, qint64 whenMs);
    // A line that is not the stream's came (a port's event): the next read starts a line.
    void LineEnded() {
        lastReadMs = 0;
        lineStartDue = true;
    }
    // When the last read came (MonotonicMsTime); 0 after LineEnded.
    uint64_t LastReadMs() const { return lastReadMs; }
    // The partial hex row at the output's end, which a text log leaves for later.
    const QString& ShownHexRow() const { return hexRows.Shown(); }

  private:
    void ShowAsRows(const uint8_t* bytes, uint32_t count, bool rowOfItsOwn);

    StreamOutput& output;
    HeldCharacter held; // received text's last bytes, waiting for the rest
    HexRows hexRows;    // the hex rows' offset and the row still filling
    bool hexRowsOn = false;
    AnsiColours::Filter colours; // colour sequences, carried from one read to the next
    uint64_t lastReadMs = 0;
    bool lineStartDue = false; // a line not the stream's came last: the next read starts one
};
