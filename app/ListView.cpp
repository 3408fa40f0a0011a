// SPDX-License-Identifier: GPL-3.0-or-later
// The command list's view: the double click is reported after the view has handled it; the
// automatic columns follow the client width.
#include "ListView.h"

#include <QEvent>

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

bool TListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize)
        ShareClientWidth();
    return QTreeWidget::viewportEvent(event);
}
