// The command list's view: a tree without branches that reports a double click anywhere
// in it once the click has selected its row.
#pragma once

#include <QTreeWidget>

class TListView : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;

  signals:
    void DoubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
