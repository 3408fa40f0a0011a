// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a received chunk's display text in hex or text mode.
#include "ReceivedText.h"

ReceivedText BuildReceivedText(const uint8_t* chunk, uint32_t size, bool textMode,
                               bool lineBreaks) {
    ReceivedText result;
    result.count = int32_t(size);
    if (!textMode) {
        static constexpr char digits[] = "0123456789ABCDEF";
        result.bytes.resize(qsizetype(size) * 3);
        char* out = result.bytes.data();
        for (uint32_t i = 0; i < size; ++i) {
            *out++ = digits[chunk[i] >> 4];
            *out++ = digits[chunk[i] & 0x0F];
            *out++ = ' ';
        }
        return result;
    }
    result.bytes.reserve(qsizetype(size) * 3);
    for (uint32_t i = 0; i < size; ++i)
        result.bytes.append(chunk[i] == 0 ? ' ' : char(chunk[i]));
    if (!lineBreaks)
        return result;
    // Every byte is non-zero now, so the text runs to the chunk's end.
    QByteArray broken;
    broken.reserve(result.bytes.size() * 3);
    const QByteArray& text = result.bytes;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == '/') {
            broken.append("\r\n/");
            if (i + 1 < text.size())
                broken.append(text[i + 1]);
            i += 2;
        } else {
            broken.append(text[i]);
            ++i;
        }
    }
    result.bytes = broken;
    return result;
}
