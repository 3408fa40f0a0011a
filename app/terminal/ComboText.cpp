// SPDX-License-Identifier: GPL-3.0-or-later
// Selects the matching entry, then shows the text.
#include "ComboText.h"

#include <QComboBox>

void SetComboText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}
