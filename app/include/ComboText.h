// SPDX-License-Identifier: GPL-3.0-or-later
// Setting an editable combo box's text from code without the selection contradicting it.
#pragma once

class QComboBox;
class QString;

// Selects the entry with exactly this text, or no entry when there is none.
void SetComboText(QComboBox* box, const QString& text);
