// The command list's view: the double click is reported after the view has handled it.
#include "ListView.h"

void TListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}
