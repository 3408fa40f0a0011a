// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's scroll bar: changes that come in a stream are shown together, and not at
// all while they leave it looking the same.
#include "SparingScrollBar.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

SparingScrollBar::SparingScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    repaintLater.setSingleShot(true);
    connect(&repaintLater, &QTimer::timeout, this, &SparingScrollBar::ShowChange);
}

SparingScrollBar::Look SparingScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}

void SparingScrollBar::ShowChange() {
    // Painting it again would give the same pixels; Fusion's fills of a bar this tall also
    // hand work to Qt's thread pool and wait for it.
    if (CurrentLook() != painted)
        update();
}

void SparingScrollBar::sliderChange(SliderChange change) {
    const bool user = isSliderDown() || underMouse();
    if (user || change == SliderOrientationChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Decided from the event loop, once the caller's changes are all made: a new range and
    // the value that follows it often leave the handle where it was painted.
    const qint64 since = sincePaint.isValid() ? sincePaint.elapsed() : kRepaintIntervalMs;
    if (!repaintLater.isActive())
        repaintLater.start(int(std::max<qint64>(0, kRepaintIntervalMs - since)));
}

void SparingScrollBar::paintEvent(QPaintEvent* event) {
    // Only a paint of the whole bar shows a held change; the style repaints parts of it on its
    // own (the part under the mouse). A paint into a pixmap (grab) leaves the screen as it was.
    const QPaintDevice* target = redirected(nullptr);
    const bool onScreen = !target || target->devType() != QInternal::Pixmap;
    if (onScreen && (QRegion(rect()) - event->region()).isEmpty()) {
        sincePaint.restart();
        repaintLater.stop();
        painted = CurrentLook();
    }
    QScrollBar::paintEvent(event);
}

int SparingScrollBar::ValueAt(QPoint point) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? handle.height() : handle.width();
    const int span = (vertical ? groove.height() : groove.width()) - length;
    const int at = (vertical ? point.y() - groove.y() : point.x() - groove.x()) - length / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), at, span, option.upsideDown);
}

void SparingScrollBar::contextMenuEvent(QContextMenuEvent* event) {
    // Qt's own menu runs a loop of its own (exec); this one is the same menu, popped up.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool vertical = orientation() == Qt::Vertical;
    const int here = ValueAt(event->pos());
    menu->addAction(QScrollBar::tr("Scroll here"), this, [this, here] { setValue(here); });
    menu->addSeparator();
    auto add = [this, menu](const QString& caption, SliderAction action) {
        menu->addAction(caption, this, [this, action] { triggerAction(action); });
    };
    add(vertical ? QScrollBar::tr("Top") : QScrollBar::tr("Left edge"), SliderToMinimum);
    add(vertical ? QScrollBar::tr("Bottom") : QScrollBar::tr("Right edge"), SliderToMaximum);
    menu->addSeparator();
    add(vertical ? QScrollBar::tr("Page up") : QScrollBar::tr("Page left"), SliderPageStepSub);
    add(vertical ? QScrollBar::tr("Page down") : QScrollBar::tr("Page right"), SliderPageStepAdd);
    menu->addSeparator();
    add(vertical ? QScrollBar::tr("Scroll up") : QScrollBar::tr("Scroll left"),
        SliderSingleStepSub);
    add(vertical ? QScrollBar::tr("Scroll down") : QScrollBar::tr("Scroll right"),
        SliderSingleStepAdd);
    menu->popup(event->globalPos());
}
