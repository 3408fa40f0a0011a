// SPDX-License-Identifier: GPL-3.0-or-later
// Finding text in the receive pane's lines, a line the program wrapped searched as one.
#pragma once

#include <QString>

class QTextDocument;

struct PaneMatch {
    int start = -1; // document positions of the match; -1: none
    int end = -1;
    bool Found() const { return start >= 0; }
};

// The first match of `needle` after `from` (or the last before it, `backward`), going round
// the pane's end once. A match may span the pane's own wraps, never a line break of the data.
PaneMatch FindInPane(const QTextDocument* document, const QString& needle, int from, bool backward,
                     Qt::CaseSensitivity sensitivity);
