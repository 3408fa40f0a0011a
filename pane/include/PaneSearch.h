// SPDX-License-Identifier: GPL-3.0-or-later
// Finding text in the receive pane's lines, a line the program wrapped searched as one.
#pragma once

#include <QString>

class LineStore;

struct PaneMatch {
    qsizetype start = -1; // positions of the match in the pane; -1: none
    qsizetype end = -1;
    bool Found() const { return start >= 0; }
};

// The first match of `needle` after position `from` (or the last before it, `backward`), going
// round the pane's end once. A match may span the pane's own wraps, never a line break of the
// data. Each data line is read once (the one where the search began twice): linear in the
// pane's size.
PaneMatch FindInPane(const LineStore& lines, const QString& needle, qsizetype from, bool backward,
                     Qt::CaseSensitivity sensitivity);
