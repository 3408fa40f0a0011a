// SPDX-License-Identifier: GPL-3.0-or-later
// Local date and time of an instant, to the millisecond, as the log and the pane write it.
#pragma once

#include <QString>

// "2026-12-17 09:30:01.042" for milliseconds since the epoch.
QString LocalTimeStamp(qint64 msSinceEpoch);
