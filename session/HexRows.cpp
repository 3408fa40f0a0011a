// SPDX-License-Identifier: GPL-3.0-or-later
// Formats received bytes into `hexdump -C` rows, keeping the row still filling.
#include "HexRows.h"

#include <algorithm>
#include <cstring>

void HexRows::Restart() {
    rowStart = 0;
    firstColumn = used = 0;
    shown.clear();
}

void HexRows::KeepShown() {
    firstColumn = used;
    shown.clear();
}

void HexRows::Skip(uint64_t count) {
    const uint64_t next = Offset() + count;
    rowStart = next - next % kRowBytes;
    firstColumn = used = int(next % kRowBytes);
    shown.clear();
}

QString HexRows::Take(const uint8_t* bytes, uint32_t count) {
    if (count == 0)
        return shown;
    QByteArray out;
    out.reserve(qsizetype(count / kRowBytes + 2) * (kRowWidth + 9));
    uint32_t i = 0;
    if (used > 0) {
        const uint32_t fill = std::min(count, uint32_t(kRowBytes - used));
        std::memcpy(row + used, bytes, fill);
        used += int(fill);
        i = fill;
        if (used == kRowBytes)
            EndRow(out, row);
    }
    if (used == 0) {
        // Whole rows straight from the chunk.
        for (; count - i >= uint32_t(kRowBytes); i += kRowBytes)
            EndRow(out, bytes + i);
        if (i < count)
            std::memcpy(row, bytes + i, count - i);
        used = int(count - i);
    }
    const qsizetype partialAt = out.size();
    if (used > firstColumn)
        AppendRow(out, rowStart, row, firstColumn, used);
    QString text = QString::fromLatin1(out);
    shown = text.sliced(partialAt);
    return text;
}

void HexRows::EndRow(QByteArray& out, const uint8_t* columns) {
    AppendRow(out, rowStart, columns, firstColumn, kRowBytes);
    out += '\n';
    rowStart += kRowBytes;
    firstColumn = used = 0;
}

void HexRows::AppendRow(QByteArray& out, uint64_t offset, const uint8_t* columns, int first,
                        int end) {
    static constexpr char kDigits[] = "0123456789abcdef";
    char line[kRowWidth + 8];
    int n = 0;
    // Eight digits, more once the offset needs them, as hexdump does.
    int digits = 8;
    while (digits < 16 && (offset >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        line[n++] = kDigits[(offset >> (4 * d)) & 15];
    line[n++] = ' ';
    line[n++] = ' ';
    // Every column keeps its place: a row that is not full is padded up to its text.
    for (int c = 0; c < kRowBytes; ++c) {
        if (c == kRowBytes / 2)
            line[n++] = ' ';
        const bool filled = c >= first && c < end;
        line[n++] = filled ? kDigits[columns[c] >> 4] : ' ';
        line[n++] = filled ? kDigits[columns[c] & 15] : ' ';
        line[n++] = ' ';
    }
    line[n++] = ' ';
    line[n++] = '|';
    // Printable ASCII as it is, every other byte as '.'.
    for (int c = 0; c < end; ++c)
        line[n++] = c < first                                  ? ' '
                    : columns[c] >= 0x20 && columns[c] <= 0x7E ? char(columns[c])
                                                               : '.';
    line[n++] = '|';
    out.append(line, n);
}
