// SPDX-License-Identifier: GPL-3.0-or-later
// A port list that says when it is about to open, so that its marks of present devices are
// fresh: an adapter plugged in after the start shows without a restart.
#pragma once

#include <QComboBox>

class PortList : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit PopupAboutToShow();
        QComboBox::showPopup();
    }

  signals:
    void PopupAboutToShow();
};
