// SPDX-License-Identifier: GPL-3.0-or-later
// The receive display: each chunk shown as hex pairs, hex rows or text, grouped into lines by
// time; its Clear button and mode boxes.
#include "Main.h"

#include "AnsiColours.h"
#include "HeldCharacter.h"
#include "MsTime.h"
#include "ReceivePane.h"
#include "ReceivedText.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>

void TfrmMain::ShowReceived(const uint8_t* bytes, uint32_t count, qint64 arrivalMs,
                            uint64_t readMs) {
    // The port's reader has given a raw log these bytes already, when it read them.
    if (rawLog && !showingReadChunks)
        rawLog->Received(bytes, count);
    pane->SetArrivalTime(arrivalMs < 0 ? QDateTime::currentMSecsSinceEpoch() : arrivalMs);
    if (hexRowsOn) {
        heldCharacter.EndText();
        CountReceived(count);
        ShowHexRows(bytes, count);
        lastRxTime = readMs != 0 ? readMs : GetMsTime();
        return;
    }
    const bool textMode = checkAsc->isChecked();
    const bool lineBreaks = checkN->isChecked();
    const ReceivedText built = BuildReceivedText(bytes, count, textMode, lineBreaks);
    HeldCharacter::Joined joined;
    if (textMode) {
        joined = heldCharacter.Join(built.bytes);
        // The pane's own marks are characters no text carries: one the board sent shows as
        // U+FFFD, whether it came whole or completed a cut one.
        AnsiColours::ReplaceMarkRange(joined.completed);
        if (menuAnsiColours->isChecked())
            joined.text = ansiFilter.Take(joined.text);
        else
            AnsiColours::ReplaceMarkRange(joined.text);
    } else {
        heldCharacter.EndText();
        joined.text = QString::fromLatin1(built.bytes);
    }

    CountReceived(uint32_t(built.count));

    const bool empty = pane->IsEmpty();
    try {
        // A character cut at the last frame's end, shown as a mark, is complete now.
        if (!joined.takeBack.isEmpty())
            pane->ReplaceTail(joined.takeBack, joined.completed);
        // Text that is only the start of a character still takes its line: the character
        // shows there, with the rest or at the frame's end.
        const uint64_t now = readMs != 0 ? readMs : GetMsTime();
        if ((now > lastRxTime + kLinePauseMs || empty) && !lineBreaks)
            pane->StartNewLine(joined.text, !textMode);
        else
            pane->ContinueLastLine(joined.text, !textMode);
    } catch (...) {
        pane->Clear();
    }
    lastRxTime = readMs != 0 ? readMs : GetMsTime();
}

void TfrmMain::CountReceived(uint64_t count) {
    // The counter wraps like the 32-bit counter it is, instead of overflowing.
    rxTotal = int32_t(uint32_t(rxTotal) + uint32_t(count));
    // The window paints once a frame, so the label takes the count once a frame too: setting
    // a label's text re-lays it out, and at every pass that cost more than the rest of it.
    if (!countRefresh.isActive())
        countRefresh.start();
}

void TfrmMain::ShowSkipped(uint64_t count, qint64 arrivalMs) {
    CountReceived(count);
    ShowHeldCharacter(true);
    // The bytes keep their offsets: the rows after the note go on where they would have been.
    if (hexRowsOn)
        hexRows.Skip(count);
    const QString text = languageCode == English
                             ? QStringLiteral("[%1 bytes not shown: the window fell behind]")
                             : QStringLiteral("[%1 字节未显示：窗口跟不上]");
    pane->SetArrivalTime(arrivalMs);
    pane->StartNewLine(text.arg(count), false);
    // What follows starts a line of its own.
    lastRxTime = 0;
}

void TfrmMain::ShowHeldCharacter(bool final) {
    const QString marks = heldCharacter.Release(final);
    if (!marks.isEmpty())
        pane->ContinueLastLine(marks, false);
}

void TfrmMain::btnClearClick() {
    pane->Clear();
    hexRows.Restart();
    ansiFilter.Reset();
    DropHeldBytes();
}

void TfrmMain::DropHeldBytes() {
    heldCharacter.Drop();
}

void TfrmMain::checkNClick() {
    if (checkN->isChecked())
        checkAsc->setChecked(true);
}

void TfrmMain::checkAscClick() {
    // What came in the old view is shown in it, where it came, before the new view begins.
    ShowHeldCharacter(true);
    EndColours();
    if (!checkAsc->isChecked())
        checkN->setChecked(false);
    FollowHexRowsChoice();
}
