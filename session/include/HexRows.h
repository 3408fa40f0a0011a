// SPDX-License-Identifier: GPL-3.0-or-later
// Received bytes as the rows `hexdump -C` prints: offset, sixteen pairs, their text between bars.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// "00000010  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|": each row
// holds the sixteen bytes of its offset, whatever reads they came in. The last row shows as
// far as it goes while its bytes still come; the next bytes take it back and give it again,
// longer or whole, so it fills in place.
class HexRows {
  public:
    static constexpr int kRowBytes = 16;
    // Characters of a whole row with an eight-digit offset.
    static constexpr int kRowWidth = 78;

    // The next byte is offset 0 and begins a row; nothing shown is taken back.
    void Restart();
    // The rows `count` bytes complete or begin: whole rows each ended by '\n', then a partial
    // row without one. A row begun before starts the text again, from its first byte: the text
    // takes the place of Shown(), and Shown() is now the partial row it ends with (or nothing).
    QString Take(const uint8_t* bytes, uint32_t count);
    // How the pane shows the partial row at its end; empty: no row to take back.
    const QString& Shown() const { return shown; }
    // The shown row stays as it stands (something came after it): the rest of its bytes go on
    // a line of their own, at the same offset, the columns already shown left blank.
    void KeepShown();
    // Bytes that will never be shown: the offset passes them, and their columns stay blank.
    void Skip(uint64_t count);
    // The offset the next byte takes.
    uint64_t Offset() const { return rowStart + uint64_t(used); }

  private:
    // The row at `offset` with columns [first, end) from `columns`, the others blank.
    static void AppendRow(QByteArray& out, uint64_t offset, const uint8_t* columns, int first,
                          int end);
    // The current row, whole, from `columns`; the next row begins.
    void EndRow(QByteArray& out, const uint8_t* columns);

    uint64_t rowStart = 0; // offset of the current row's first column
    uint8_t row[kRowBytes] = {};
    int firstColumn = 0; // columns before it are shown elsewhere, or were skipped
    int used = 0;        // columns filled, firstColumn included
    QString shown;
};
