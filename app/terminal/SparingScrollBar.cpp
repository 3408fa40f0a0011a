// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's scroll bar: changes that come in a stream are shown together.
#include "SparingScrollBar.h"

#include <QPaintEvent>

// Limits how often a scroll bar repaints while its range or value changes in a stream.
// sliderChange either hands a change to QScrollBar at once or, soon after a full paint, leaves it
// to the single-shot repaintLater, whose timeout calls update. paintEvent restarts sincePaint, the
// clock that choice depends on. Only the drawing waits: the slider already holds its new numbers
// when sliderChange runs.
SparingScrollBar::SparingScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    repaintLater.setSingleShot(true);
    connect(&repaintLater, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void SparingScrollBar::sliderChange(SliderChange change) {
    const bool user = isSliderDown() || underMouse();
    // Before the first full paint the clock is not valid; counting the whole interval as passed
    // lets that change through.
    const qint64 since = sincePaint.isValid() ? sincePaint.elapsed() : kRepaintIntervalMs;
    if (user || change == SliderOrientationChange || since >= kRepaintIntervalMs) {
        QScrollBar::sliderChange(change);
        return;
    }
    // A running timer is left alone: restarting it at each change would put the repaint off for as
    // long as the stream lasts. The wait is above zero, as since is below the interval here.
    if (!repaintLater.isActive())
        repaintLater.start(int(kRepaintIntervalMs - since));
}

void SparingScrollBar::paintEvent(QPaintEvent* event) {
    // Only a paint of the whole bar shows a held change; the style repaints parts of it on its
    // own (the part under the mouse).
    if (event->rect().contains(rect())) {
        sincePaint.restart();
        repaintLater.stop();
    }
    QScrollBar::paintEvent(event);
}
