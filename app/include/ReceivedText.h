// SPDX-License-Identifier: GPL-3.0-or-later
// The text one received chunk shows as, and how many bytes it adds to the receive count.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct ReceivedText {
    QByteArray bytes;  // hex pairs in ASCII, or the chunk's bytes in the locale charset
    int32_t count = 0; // what the chunk adds to the receive count: the bytes read
};

// Hex mode: "01 AB 00 ". Text mode: zero bytes become spaces; with line breaks on,
// CR LF goes before every '/' the scan examines (the byte after a '/' is skipped).
ReceivedText BuildReceivedText(const uint8_t* chunk, uint32_t size, bool textMode, bool lineBreaks);

// The text a built chunk shows, whole characters only: in text mode the start of a character
// cut at the chunk's end waits in `held` for the rest; what waited shows in front of the next
// chunk, as hex pairs if that one is shown as hex.
QString JoinCharacters(QByteArray& held, const QByteArray& built, bool textMode);
