// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane as a screen reader meets it: an editable multi-line text with its caret and
// selection, as Qt's own text fields give it.
#pragma once

// Makes every ReceiveMemo answer with its text interface; once per program is enough.
void InstallPaneAccessibility();
