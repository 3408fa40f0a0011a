// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the program's message boxes through their one unit.
#include "BoxRecorder.h"

#include "ModalBoxes.h"

#include <QPointer>
#include <QTimer>

// Copies each opening box's title, text and placement into the list, runs the test's hook, then
// arms a timer that closes the box; the destructor reinstates the displaced observer.
BoxRecorder::BoxRecorder(int closeAfterMs) {
    previous = ModalBoxes::SetObserver([this, closeAfterMs](QMessageBox& box) {
        boxes.append({box.windowTitle(), box.text(), box.windowModality() == Qt::NonModal,
                      box.parentWidget(), box.parentWidget() && box.parentWidget()->isVisible(),
                      box.frameGeometry()});
        if (whileOpen)
            whileOpen();
        // A box may be destroyed before its timer fires; the guard then reads null.
        QPointer<QMessageBox> guard(&box);
        QTimer::singleShot(closeAfterMs, [guard] {
            if (guard)
                guard->done(QMessageBox::Ok);
        });
    });
}

BoxRecorder::~BoxRecorder() {
    ModalBoxes::SetObserver(std::move(previous));
}
