// SPDX-License-Identifier: GPL-3.0-or-later
// ColourOf: the sixteen colours, chosen for a white ground.
#include "AnsiPalette.h"

namespace AnsiColours {
namespace {
// Readable on the pane's white ground: "white" is a grey, "yellow" an ochre.
const QColor kColours[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 150, 0},   {170, 120, 0},   {0, 0, 220}, {190, 0, 190},
    {0, 140, 150}, {120, 120, 120}, {90, 90, 90},  {235, 40, 40},   {0, 190, 0}, {200, 160, 0},
    {60, 90, 255}, {230, 40, 230},  {0, 180, 190}, {150, 150, 150},
};
} // namespace

QColor ColourOf(Style style) {
    const int colour = style & kColourMask;
    return colour >= 1 && colour <= 16 ? kColours[colour - 1] : QColor();
}
} // namespace AnsiColours
