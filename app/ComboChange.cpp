// SPDX-License-Identifier: GPL-3.0-or-later
// A combo box's user changes: picks from its list and edits of its text.
#include "ComboChange.h"

#include "ComboText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

QTimer* OnUserChange(QComboBox* box, QObject* context, std::function<void()> handler,
                     int typingPauseMs) {
    QTimer* pause = nullptr;
    if (typingPauseMs > 0) {
        pause = new QTimer(box);
        pause->setSingleShot(true);
        pause->setInterval(typingPauseMs);
        QObject::connect(pause, &QTimer::timeout, context, handler);
    }
    QObject::connect(box, &QComboBox::activated, context, [pause, handler] {
        if (pause)
            pause->stop(); // the pick is the change
        handler();
    });
    if (!box->isEditable())
        return pause;
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, context,
                     [box, handler, pause](const QString& typed) {
                         // With the entry of the typed text selected, pressing Enter or
                         // leaving the box finds nothing left to pick: no second change.
                         const int caret = box->lineEdit()->cursorPosition();
                         SetComboText(box, typed);
                         box->lineEdit()->setCursorPosition(caret);
                         if (pause)
                             pause->start();
                         else
                             handler();
                     });
    return pause;
}
