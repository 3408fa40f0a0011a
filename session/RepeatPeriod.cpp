// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the period of a repeated send.
#include "RepeatPeriod.h"

#include <QLocale>
#include <QRegularExpression>

namespace RepeatPeriod {
namespace {
struct Unit {
    const char* name;
    qint64 ms;
};
// Largest first, for Format.
constexpr Unit kUnits[] = {
    {"d", 24 * 60 * 60 * 1000}, {"h", 60 * 60 * 1000}, {"min", 60 * 1000}, {"s", 1000}, {"ms", 1}};
} // namespace

std::optional<qint64> Parse(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,9})(?:[.,](\\d{1,3}))?\\s*([a-z]*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    qint64 unitMs = 1;
    const QString unit = match.captured(3).toLower();
    if (!unit.isEmpty()) {
        const auto found = std::find_if(std::begin(kUnits), std::end(kUnits), [&](const Unit& u) {
            return unit == QLatin1String(u.name);
        });
        if (found == std::end(kUnits))
            return std::nullopt;
        unitMs = found->ms;
    }
    // Whole and thousandths of the unit, kept exact: "1.5 s" is 1500 ms, "0.5 ms" is refused.
    const qint64 whole = match.captured(1).toLongLong();
    // Longer than the longest period in any unit: refused before the sums could overflow.
    if (whole > kLongestMs / unitMs + 1)
        return std::nullopt;
    const QString fraction = match.captured(2).leftJustified(3, QLatin1Char('0'));
    const qint64 thousandths = whole * 1000 + fraction.toLongLong();
    if ((thousandths * unitMs) % 1000 != 0)
        return std::nullopt;
    const qint64 ms = thousandths * unitMs / 1000;
    if (ms < kShortestMs || ms > kLongestMs)
        return std::nullopt;
    return ms;
}

QString Format(qint64 ms) {
    for (const Unit& unit : kUnits) {
        // A unit that shows it in at most three decimals: 1500 ms is "1.5 s".
        if (ms >= unit.ms && (ms * 1000) % unit.ms == 0) {
            QString number = QString::number(double(ms) / double(unit.ms), 'f', 3);
            while (number.endsWith(QLatin1Char('0')))
                number.chop(1);
            if (number.endsWith(QLatin1Char('.')))
                number.chop(1);
            return number + QLatin1Char(' ') + QLatin1String(unit.name);
        }
    }
    return QString::number(ms) + QStringLiteral(" ms");
}
} // namespace RepeatPeriod
