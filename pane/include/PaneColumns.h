// SPDX-License-Identifier: GPL-3.0-or-later
// Half-width columns on the pane's grid: East Asian wide characters take two, a combining
// mark none (it stands on its letter), a tab goes to the next stop of eight.
#pragma once

#include <QChar>
#include <QStringView>

namespace PaneColumns {

inline int Of(QChar c) {
    const char16_t u = c.unicode();
    if (c.isLowSurrogate())
        return 0;
    if (c.isHighSurrogate())
        return 2;
    if (u < 0x0300)
        return 1;
    const QChar::Category kind = c.category();
    if (kind == QChar::Mark_NonSpacing || kind == QChar::Mark_Enclosing ||
        (u >= 0x200B && u <= 0x200F))
        return 0;
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

// The column after `c` when it stands at column `used`.
inline int Advance(QChar c, int used) {
    return c == QLatin1Char('\t') ? (used / 8 + 1) * 8 : used + Of(c);
}

inline int Of(QStringView text) {
    int used = 0;
    for (QChar c : text)
        used = Advance(c, used);
    return used;
}

} // namespace PaneColumns
