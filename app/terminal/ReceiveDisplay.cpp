// SPDX-License-Identifier: GPL-3.0-or-later
// The receive display: each chunk shown as hex pairs or text, grouped into lines by time;
// its Clear button and mode boxes.
#include "Main.h"

#include "MsTime.h"
#include "ReceivePane.h"
#include "ReceivedText.h"

#include <QCheckBox>
#include <QLabel>

void TfrmMain::ShowReceived(const uint8_t* bytes, uint32_t count) {
    const bool textMode = checkAsc->isChecked();
    const bool lineBreaks = checkN->isChecked();
    const ReceivedText built = BuildReceivedText(bytes, count, textMode, lineBreaks);
    const QString text = JoinCharacters(partialCharacter, built.bytes, textMode);

    // The counter wraps like the 32-bit counter it is, instead of overflowing.
    rxTotal = int32_t(uint32_t(rxTotal) + uint32_t(built.count));
    // The window paints once a frame, so the label takes the count once a frame too: setting
    // a label's text re-lays it out, and at every pass that cost more than the rest of it.
    if (!countRefresh.isActive())
        countRefresh.start();

    const bool empty = pane->IsEmpty();
    try {
        const uint64_t now = GetMsTime();
        if (text.isEmpty())
            ; // only the start of a character came: it shows with the next chunk
        else if ((now > lastRxTime + kLinePauseMs || empty) && !lineBreaks)
            pane->StartNewLine(text, !textMode);
        else
            pane->ContinueLastLine(text, !textMode);
    } catch (...) {
        pane->Clear();
    }
    lastRxTime = GetMsTime();
}

void TfrmMain::btnClearClick() {
    pane->Clear();
    DropHeldBytes();
}

void TfrmMain::DropHeldBytes() {
    partialCharacter.clear();
}

void TfrmMain::checkNClick() {
    if (checkN->isChecked())
        checkAsc->setChecked(true);
}

void TfrmMain::checkAscClick() {
    if (!checkAsc->isChecked())
        checkN->setChecked(false);
}
