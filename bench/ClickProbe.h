// SPDX-License-Identifier: GPL-3.0-or-later
// A click probe: the wait from a posted click to its handler while the loop is busy.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Clicks a control with no behaviour of its own (DTR) through the event queue every 100 ms and
// measures how long each click waits for its handler while the loop is busy receiving.
class ClickProbe {
  public:
    explicit ClickProbe(QAbstractButton* target) : target(target) {
        QObject::connect(target, &QAbstractButton::clicked, target, [this] {
            waits.push_back(std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - postedAt)
                                .count());
        });
        QObject::connect(&timer, &QTimer::timeout, target, [this] { click(); });
        timer.start(100);
    }
    void stop() { timer.stop(); }
    // The longest wait, in ms; 0 before the first click was answered.
    double longest() const {
        return waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
    }
    std::string report() {
        if (waits.empty())
            return "no click answered";
        std::sort(waits.begin(), waits.end());
        char text[160];
        std::snprintf(text, sizeof text,
                      "click to handler: median %.1f ms, max %.1f ms (%zu clicks)",
                      waits[waits.size() / 2], waits.back(), waits.size());
        return text;
    }

  private:
    void click() {
        const QPointF at = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(at);
        postedAt = std::chrono::steady_clock::now();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                target,
                new QMouseEvent(type, at, global, Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
    }
    QAbstractButton* target;
    QTimer timer;
    std::chrono::steady_clock::time_point postedAt;
    std::vector<double> waits;
};
