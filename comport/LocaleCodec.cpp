// SPDX-License-Identifier: GPL-3.0-or-later
// Locale charset conversion through iconv, with a UTF-8 fast path.
#include "LocaleCodec.h"

#include <QUtf8StringView>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace LocaleCodec {
namespace {

QByteArray overrideCharset;

bool isUtf8(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    // The plain C locale reports ASCII; like Qt, treat it as UTF-8, its superset.
    return n == "UTF-8" || n == "UTF8" || n == "ANSI_X3.4-1968" || n == "ASCII" ||
           n == "US-ASCII" || n.isEmpty();
}

// Runs iconv over the whole input; an unconvertible sequence becomes `replacement`
// and conversion goes on one input unit further.
QByteArray convert(const char* to, const char* from, const char* data, size_t size,
                   const QByteArray& replacement, size_t skipUnit, bool* failed = nullptr) {
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        if (failed)
            *failed = true;
        return QByteArray(data, qsizetype(size));
    }
    out.resize(qsizetype(size * 4 + 16));
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        const qsizetype used = outPtr - out.data();
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL (a sequence cut off at the end): replace and step over it.
            if (failed)
                *failed = true;
            if (outLeft < size_t(replacement.size())) {
                out.resize(out.size() * 2);
            } else {
                memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
                outPtr += replacement.size();
                outLeft -= size_t(replacement.size());
                const size_t step = std::min(skipUnit, inLeft);
                in += step;
                inLeft -= step;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
        }
        outPtr = out.data() + used;
        outLeft = size_t(out.size() - used);
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(outPtr - out.data());
    return out;
}

} // namespace

QByteArray CharsetName() {
    if (!overrideCharset.isEmpty())
        return overrideCharset;
    return QByteArray(nl_langinfo(CODESET));
}

void SetCharsetForTesting(const QByteArray& charset) {
    overrideCharset = charset;
}

QString ToQString(const char* bytes, qsizetype size) {
    return ToQString(QByteArray::fromRawData(bytes, size), CharsetName());
}

QString ToQString(const QByteArray& bytes, const QByteArray& charset) {
    if (isUtf8(charset))
        return QString::fromUtf8(bytes);
    static const QByteArray replacement("\xFF\xFD", 2); // U+FFFD in UTF-16BE
    const QByteArray utf16 = convert("UTF-16BE", charset.constData(), bytes.constData(),
                                     size_t(bytes.size()), replacement, 1);
    QString text(utf16.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t((uchar(utf16[2 * i]) << 8) | uchar(utf16[2 * i + 1])));
    return text;
}

bool IsValid(QByteArrayView bytes, const QByteArray& charset) {
    if (isUtf8(charset))
        return QUtf8StringView(bytes).isValidUtf8();
    bool failed = false;
    convert("UTF-16BE", charset.constData(), bytes.data(), size_t(bytes.size()), QByteArray(), 1,
            &failed);
    return !failed;
}

namespace {
// The length of the UTF-8 sequence that `lead` starts, 0 for a byte that starts none
// (continuation bytes, C0, C1, F5-FF).
int utf8SequenceLength(uchar lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether `next` may follow `lead` as its first continuation byte (no overlong forms,
// no surrogates, nothing beyond U+10FFFF).
bool validSecondByte(uchar lead, uchar next) {
    const uchar low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uchar high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return next >= low && next <= high;
}
} // namespace

namespace {
// In a charset of several bytes a character (GB18030, GBK, Big5, EUC-JP, Shift_JIS) a byte
// may start a character or end one, so the text is decoded from its start: iconv tells a
// sequence cut off at the end (EINVAL) apart from bytes that start none (EILSEQ, stepped over).
qsizetype incompleteTailByIconv(const QByteArray& bytes, const QByteArray& charset) {
    iconv_t cd = iconv_open("UTF-16BE", charset.constData());
    if (cd == iconv_t(-1))
        return 0;
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char out[1024];
    qsizetype open = 0;
    while (inLeft > 0) {
        char* outPtr = out;
        size_t outLeft = sizeof out;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL) {
            open = qsizetype(inLeft);
            break;
        }
        ++in; // EILSEQ: a byte that starts no character
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return open;
}
} // namespace

qsizetype IncompleteTail(const QByteArray& bytes) {
    const QByteArray charset = CharsetName();
    if (!isUtf8(charset)) {
        // A charset of one byte a character (the locale says so) cuts nothing.
        if (bytes.isEmpty() || (overrideCharset.isEmpty() && MB_CUR_MAX == 1))
            return 0;
        return incompleteTailByIconv(bytes, charset);
    }
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar b = uchar(bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead
        if (utf8SequenceLength(b) <= back)
            return 0; // a whole character, or a byte that starts none: nothing to wait for
        if (back >= 2 && !validSecondByte(b, uchar(bytes[n - back + 1])))
            return 0; // no byte to come could complete it
        return back;
    }
    return 0;
}

QString ToQString(const QByteArray& bytes) {
    return ToQString(bytes.constData(), bytes.size());
}

QByteArray FromQString(const QString& text) {
    return FromQString(text, CharsetName());
}

QByteArray FromQString(const QString& text, const QByteArray& charset) {
    if (isUtf8(charset))
        return text.toUtf8();
    QByteArray utf16(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        utf16[2 * i] = char(text[i].unicode() >> 8);
        utf16[2 * i + 1] = char(text[i].unicode() & 0xFF);
    }
    return convert(charset.constData(), "UTF-16BE", utf16.constData(), size_t(utf16.size()),
                   QByteArray("?"), 2);
}

} // namespace LocaleCodec
