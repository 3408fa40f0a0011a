// SPDX-License-Identifier: GPL-3.0-or-later
// Received text into the pane's rows: a row that would pass the pane's width wraps, hex pairs
// kept whole, text after the last blank that lets the next word fit.
#pragma once

#include "LineStore.h"

// Half-width columns of one display line: 32 hex pairs, the ruler's "01" to "32".
constexpr int kPaneColumns = 96;

// Appends `text` to `target`'s last line, '\n' ending a line; a row that would pass `width`
// columns (the pane's kPaneColumns) wraps (LineStore::Wrap). Colour marks (AnsiColours.h) in `text`
// set the style of what follows and are not kept. Returns the rows begun.
qsizetype AppendWrapped(LineStore& target, QStringView text, bool pairs, int width = kPaneColumns);
