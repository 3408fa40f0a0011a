// SPDX-License-Identifier: GPL-3.0-or-later
// A tab strip over a framed area whose children stay in view whichever tab is chosen.
#pragma once

#include <QFrame>

class QTabBar;

class TTabControl : public QFrame {
    Q_OBJECT
  public:
    explicit TTabControl(QWidget* parent = nullptr);
    QTabBar* tabs() const { return tabBar; }

  private:
    QTabBar* tabBar;
};
