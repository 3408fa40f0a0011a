// SPDX-License-Identifier: GPL-3.0-or-later
// The tab strip sits on the frame's top edge; choosing a tab changes nothing else.
#include "TabControl.h"

#include <QTabBar>

TTabControl::TTabControl(QWidget* parent) : QFrame(parent), tabBar(new QTabBar(this)) {
    setFrameShape(QFrame::StyledPanel);
    tabBar->setDrawBase(false);
    tabBar->setExpanding(false);
    tabBar->move(2, 2);
}
