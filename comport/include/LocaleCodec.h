// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that converts between the locale charset's bytes and QString.
#pragma once

#include <QByteArray>
#include <QString>

namespace LocaleCodec {
// Bytes of the locale charset to text; bytes the charset cannot decode become U+FFFD.
QString ToQString(const QByteArray& bytes);
QString ToQString(const char* bytes, qsizetype size);
// Text to the locale charset; characters the charset cannot hold become '?'.
QByteArray FromQString(const QString& text);
// How many bytes at the end of `bytes` begin a character that the next bytes may complete:
// the start of a valid sequence of the locale's charset that is cut short (0 for text that
// ends on a whole character and for bytes that no later byte can complete). `bytes` must
// begin at a character's start: in a charset such as GB18030 only the text from there tells
// a lead byte from a trail byte.
qsizetype IncompleteTail(const QByteArray& bytes);
// The same in a charset named as iconv names it ("GB18030"), for files that are not in the
// locale's charset.
QString ToQString(const QByteArray& bytes, const QByteArray& charset);
QByteArray FromQString(const QString& text, const QByteArray& charset);
// Whether every byte of `bytes` is part of a valid character of `charset`.
bool IsValid(QByteArrayView bytes, const QByteArray& charset);
// The charset in use, as iconv names it ("UTF-8", "GB18030", ...).
QByteArray CharsetName();
// Tests switch charsets without touching the process locale; empty restores the locale's.
void SetCharsetForTesting(const QByteArray& charset);
} // namespace LocaleCodec
