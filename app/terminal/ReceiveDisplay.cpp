// SPDX-License-Identifier: GPL-3.0-or-later
// The receive display: each chunk handed to the receive stream in the view the boxes choose;
// its Clear button and mode boxes.
#include "Main.h"

#include "ReceiveStream.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

ReceiveView TfrmMain::ChosenView() const {
    const bool text = checkAsc->isChecked();
    return {text, text && checkN->isChecked(), text && menuAnsiColours->isChecked()};
}

void TfrmMain::ShowReceived(const uint8_t* bytes, uint32_t count, qint64 arrivalMs,
                            uint64_t readMs) {
    // The port's reader has given a raw log these bytes already, when it read them.
    if (rawLog && !showingReadChunks)
        rawLog->Received(bytes, count);
    CountReceived(stream->Show(bytes, count, ChosenView(), arrivalMs, readMs));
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
    const QString text = languageCode == English
                             ? QStringLiteral("[%1 bytes not shown: the window fell behind]")
                             : QStringLiteral("[%1 字节未显示：窗口跟不上]");
    stream->ShowSkipped(count, arrivalMs, text.arg(count));
}

void TfrmMain::ShowHeldCharacter(bool final) {
    stream->ReleaseHeld(final);
}

void TfrmMain::btnClearClick() {
    stream->Clear();
}

void TfrmMain::DropHeldBytes() {
    stream->DropHeld();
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
