// SPDX-License-Identifier: GPL-3.0-or-later
// The start of a character cut at the end of a received chunk, held until its rest comes.
#pragma once

#include <QByteArray>
#include <QString>

// Text mode shows whole characters only, so the start of one cut at a chunk's end waits for
// the next chunk. It waits no longer than its line: when the pane shows the frame it came in,
// it shows as it stands (a replacement mark), where it came. A board that is still sending
// completes it a few milliseconds later; the mark is then taken back and the character shown in
// its place, so a frame's end never changes the text, only when it appears.
class HeldCharacter {
  public:
    // What a text-mode chunk shows: first the marks at the pane's end to take back and what
    // replaces them, then the chunk's whole characters.
    struct Joined {
        QString takeBack;  // marks shown for a cut character that is now complete
        QString completed; // what takes their place
        QString text;
    };
    // The chunk's text (its bytes in the locale charset), the start of a cut character held.
    Joined Join(const QByteArray& built);
    // The held bytes as they stand now, to show where they came; they are held no more.
    // `final`: nothing may take the marks back (the view changes); otherwise the next chunk may.
    QString Release(bool final);
    // Bytes that came before the next chunk is shown another way: they are never completed.
    void EndText();
    // Forgets everything: the pane was cleared or the port switched.
    void Drop();
    bool IsHolding() const { return !held.isEmpty(); }

  private:
    QByteArray held;     // the start of a character, not shown yet
    QByteArray shownCut; // the start of a character shown as marks, still to be completed
    QString shownMarks;  // how the pane shows shownCut
};
