// SPDX-License-Identifier: GPL-3.0-or-later
// A combo box's user changes: picks from its list and edits of its text.
#include "ComboChange.h"

#include "ComboText.h"

#include <QComboBox>
#include <QLineEdit>

void OnUserChange(QComboBox* box, QObject* context, std::function<void()> handler) {
    QObject::connect(box, &QComboBox::activated, context, handler);
    if (!box->isEditable())
        return;
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, context,
                     [box, handler](const QString& typed) {
                         // With the entry of the typed text selected, pressing Enter or
                         // leaving the box finds nothing left to pick: no second change.
                         const int caret = box->lineEdit()->cursorPosition();
                         SetComboText(box, typed);
                         box->lineEdit()->setCursorPosition(caret);
                         handler();
                     });
}
