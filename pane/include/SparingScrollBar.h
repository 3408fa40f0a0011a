// SPDX-License-Identifier: GPL-3.0-or-later
// A scroll bar that a stream of received text repaints a few times a second, not at every
// frame: painting it cost as much as painting the text it scrolls. Its menu is Qt's, popped
// up without a loop of its own.
#pragma once

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

class SparingScrollBar : public QScrollBar {
    Q_OBJECT

  public:
    SparingScrollBar(Qt::Orientation orientation, QWidget* parent);

    // A change of range or position shows at most this long after it came, and not at all
    // while the bar would look the same (a pane that follows its end: its handle stays at the
    // bottom). While the user holds or points at the bar, every change shows at once.
    static constexpr int kRepaintIntervalMs = 200;

  protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // What a paint of the whole bar shows of its range and position.
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    // Repaints the bar when it would look other than it was last painted.
    void ShowChange();
    // The value whose handle would stand centred at `point`.
    int ValueAt(QPoint point) const;
    Look painted;
    QElapsedTimer sincePaint;
    QTimer repaintLater;
};
