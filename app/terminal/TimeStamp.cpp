// SPDX-License-Identifier: GPL-3.0-or-later
// Local time stamps, the date and time worked out once a second.
#include "TimeStamp.h"

#include <QDateTime>

QString LocalTimeStamp(qint64 msSinceEpoch) {
    // The local date and time change once a second: a line's own part is its milliseconds.
    // (Turning an instant into local time looks up the time zone, which costs more than the
    // rest of a line's logging.)
    thread_local qint64 cachedSecond = -1;
    thread_local QString cachedText;
    const qint64 second = msSinceEpoch >= 0 ? msSinceEpoch / 1000 : (msSinceEpoch - 999) / 1000;
    if (second != cachedSecond || cachedText.isEmpty()) {
        cachedSecond = second;
        cachedText = QDateTime::fromMSecsSinceEpoch(second * 1000)
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
    }
    return cachedText +
           QStringLiteral("%1").arg(msSinceEpoch - second * 1000, 3, 10, QLatin1Char('0'));
}
