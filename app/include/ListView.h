// SPDX-License-Identifier: GPL-3.0-or-later
// The command list's view: a tree without branches that reports a double click anywhere
// in it once the click has selected its row (and Return on a row, its keyboard twin), and keeps
// its columns within its client width.
#pragma once

#include <QTreeWidget>

class TListView : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;

    // The project and the last column keep this width.
    static constexpr int kFixedColumnWidth = 50;
    // The command and comment columns share the client width less the two fixed columns,
    // the command taking the pixel an odd width leaves over.
    void ShareClientWidth();

  signals:
    void DoubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The client width changes when the vertical scroll bar comes or goes.
    bool viewportEvent(QEvent* event) override;
};
