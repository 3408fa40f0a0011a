// SPDX-License-Identifier: GPL-3.0-or-later
// Catches exceptions at the one place every event passes, since Qt lets none through its loop.
#include "TApplication.h"

#include "ModalBoxes.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ModalBoxes::ShowCurrentException();
    }
    return false;
}
