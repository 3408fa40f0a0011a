// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane as a screen reader meets it: an editable multi-line text with its caret and
// selection, as Qt's own text fields give it.
#pragma once

#include <QtGlobal>

// The most text one request of a screen reader gets, about 2,700 full rows: the whole of a
// full pane (96 Mi characters) would hold the window for a tenth of a second at each request.
// A longer range gives its first part; the whole text (no boundary), its newest part.
inline constexpr qsizetype kLongestAccessibleText = 1 << 18;

// Makes every ReceiveMemo answer with its text interface; once per program is enough.
void InstallPaneAccessibility();
