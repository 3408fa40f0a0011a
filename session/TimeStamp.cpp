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
    const int ms = int(msSinceEpoch - second * 1000);
    QString stamp;
    stamp.reserve(cachedText.size() + 3);
    stamp += cachedText;
    stamp += QLatin1Char(char('0' + ms / 100));
    stamp += QLatin1Char(char('0' + ms / 10 % 10));
    stamp += QLatin1Char(char('0' + ms % 10));
    return stamp;
}
