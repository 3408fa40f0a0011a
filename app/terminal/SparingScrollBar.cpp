// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's scroll bar: changes that come in a stream are shown together.
#include "SparingScrollBar.h"

SparingScrollBar::SparingScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    repaintLater.setSingleShot(true);
    connect(&repaintLater, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void SparingScrollBar::sliderChange(SliderChange change) {
    const bool user = isSliderDown() || underMouse();
    const qint64 since = sincePaint.isValid() ? sincePaint.elapsed() : kRepaintIntervalMs;
    if (user || change == SliderOrientationChange || since >= kRepaintIntervalMs) {
        QScrollBar::sliderChange(change);
        return;
    }
    if (!repaintLater.isActive())
        repaintLater.start(int(kRepaintIntervalMs - since));
}

void SparingScrollBar::paintEvent(QPaintEvent* event) {
    sincePaint.restart();
    repaintLater.stop();
    QScrollBar::paintEvent(event);
}
