// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the pane draws the board's colour styles in.
#pragma once

#include "AnsiColours.h"

#include <QColor>

namespace AnsiColours {
// The colour of a style on the pane's white ground; an invalid colour for the pane's own.
QColor ColourOf(Style style);
} // namespace AnsiColours
