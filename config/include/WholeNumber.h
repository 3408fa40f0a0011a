// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a text as a whole number: optional blanks around, an optional sign, decimal digits,
// within 32 bits. Anything else is not a whole number.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

std::optional<int32_t> WholeNumber(QByteArrayView text);
std::optional<int32_t> WholeNumber(const QString& text);

// The number, or `fallback` when the text is not one.
inline int32_t ParseWholeNumber(const QString& text, int32_t fallback) {
    return WholeNumber(text).value_or(fallback);
}
