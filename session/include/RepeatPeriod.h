// SPDX-License-Identifier: GPL-3.0-or-later
// The period of a repeated send as the user types it ("250", "250 ms", "1.5 s", "2 min") and
// as the window shows it.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace RepeatPeriod {
// The shortest and the longest period: a send every 10 ms, or once a day.
constexpr qint64 kShortestMs = 10;
constexpr qint64 kLongestMs = 24 * 60 * 60 * 1000;
// Milliseconds from a number with an optional unit (ms, s, min, h, d; a number alone is in
// ms), within kShortestMs to kLongestMs; nothing for anything else (empty, 0, a word, a
// fraction of a millisecond, out of range).
std::optional<qint64> Parse(const QString& text);
// The period in its largest whole unit: "250 ms", "2 s", "1.5 s", "3 min", "1 d".
QString Format(qint64 ms);
} // namespace RepeatPeriod
