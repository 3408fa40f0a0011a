// SPDX-License-Identifier: GPL-3.0-or-later
// The text one received chunk shows as, and how many bytes it adds to the receive count.
#pragma once

#include <QByteArray>
#include <cstdint>

struct ReceivedText {
    QByteArray bytes;  // hex pairs in ASCII, or the chunk's bytes in the locale charset
    int32_t count = 0; // what the chunk adds to the receive count: the bytes read
};

// Hex mode: "01 AB 00 ". Text mode: zero bytes become spaces; with line breaks on,
// CR LF goes before every '/' the scan examines (the byte after a '/' is skipped).
ReceivedText BuildReceivedText(const uint8_t* chunk, uint32_t size, bool textMode, bool lineBreaks);
