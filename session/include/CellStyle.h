// SPDX-License-Identifier: GPL-3.0-or-later
// How a stretch of shown text looks, as the pane's line store keeps it: the colour and bold of
// a board's colour styles (AnsiColours.h), and the background, reverse video and underline a
// terminal screen adds.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace CellStyle {

// Bits 0-4 the colour (0: the pane's own, 1-16: the 16 ANSI colours, dark then bright) and
// bit 5 bold, as AnsiColours::Style; bits 6-10 the background, numbered as the colour; then
// reverse video and underline.
using Style = uint16_t;
constexpr Style kColourMask = 0x1f;
constexpr Style kBold = 0x20;
constexpr int kBackgroundShift = 6;
constexpr Style kBackgroundMask = 0x1f << kBackgroundShift;
constexpr Style kReverse = 0x800;
constexpr Style kUnderline = 0x1000;

constexpr int Colour(Style style) {
    return style & kColourMask;
}
constexpr int Background(Style style) {
    return (style & kBackgroundMask) >> kBackgroundShift;
}
constexpr Style WithBackground(Style style, int background) {
    return Style((style & ~kBackgroundMask) | ((background & kColourMask) << kBackgroundShift));
}

// Where in a line a style begins.
struct Run {
    qsizetype index = 0;
    Style style = 0;
    bool operator==(const Run& other) const = default;
};

// A row of text and its styles (a terminal's row); no styles: all the pane's own look.
struct Row {
    QString text;
    QList<Run> styles;
    bool operator==(const Row& other) const = default;
};

} // namespace CellStyle
