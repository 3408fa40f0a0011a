// SPDX-License-Identifier: GPL-3.0-or-later
// The command list's view: the double click is reported after the view has handled it; the
// automatic columns follow the client width.
#include "ListView.h"

#include <QEvent>
#include <QKeyEvent>

void TListView::ShareClientWidth() {
    const int automatic = std::max(0, viewport()->width() - 2 * kFixedColumnWidth);
    setColumnWidth(0, kFixedColumnWidth);
    setColumnWidth(1, automatic - automatic / 2);
    setColumnWidth(2, automatic / 2);
    setColumnWidth(3, kFixedColumnWidth);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

void TListView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentItem() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit DoubleClicked();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize)
        ShareClientWidth();
    return QTreeWidget::viewportEvent(event);
}
