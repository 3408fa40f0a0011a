// SPDX-License-Identifier: GPL-3.0-or-later
// Received-text building and the UTF-8 hold-back: hex text of 3 characters a byte, text with
// no zero bytes and line breaks before the '/' the scan examines, the count of bytes read; and
// valid UTF-8 cut into chunks and frames anywhere shows exactly the whole text once.
#include "HeldCharacter.h"
#include "LocaleCodec.h"
#include "ReceivedText.h"

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    std::abort();
}

// The line-break rule stated another way: a '/' is examined unless it directly follows an
// examined '/', and each examined '/' gets CR LF in front.
QByteArray withBreaks(const QByteArray& text) {
    QByteArray out;
    bool previousExamined = false;
    for (char c : text) {
        const bool examined = c == '/' && !previousExamined;
        if (examined)
            out += "\r\n";
        out += c;
        previousExamined = examined;
    }
    return out;
}

void checkBuilding(const uint8_t* bytes, uint32_t size) {
    static const char* digits = "0123456789ABCDEF";
    const ReceivedText hex = BuildReceivedText(bytes, size, false, false);
    if (hex.count != int32_t(size) || hex.bytes.size() != qsizetype(size) * 3)
        fail("hex text is not three characters a byte");
    for (uint32_t i = 0; i < size; ++i)
        if (hex.bytes[3 * i] != digits[bytes[i] >> 4] ||
            hex.bytes[3 * i + 1] != digits[bytes[i] & 15] || hex.bytes[3 * i + 2] != ' ')
            fail("hex pair differs");

    QByteArray spaced(reinterpret_cast<const char*>(bytes), qsizetype(size));
    spaced.replace('\0', ' ');
    const ReceivedText text = BuildReceivedText(bytes, size, true, false);
    if (text.count != int32_t(size) || text.bytes != spaced)
        fail("text differs from the bytes with zeros as blanks");
    const ReceivedText broken = BuildReceivedText(bytes, size, true, true);
    if (broken.count != int32_t(size) || broken.bytes.contains('\0'))
        fail("line-break text counts wrong or holds a zero byte");
    if (broken.bytes != withBreaks(spaced))
        fail("line breaks differ from the rule");
}

// Cuts valid UTF-8 into chunks of 1 to 8 bytes, as the input's bytes say, shows each, and
// ends a frame after some of them (which shows a held start as a mark until its rest comes).
void checkHoldBack(const uint8_t* data, size_t size) {
    QByteArray utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).toUtf8();
    const QString whole = QString::fromUtf8(QByteArray(utf8).replace('\0', ' '));
    HeldCharacter held;
    QString shown;
    int32_t counted = 0;
    for (qsizetype at = 0, i = 0; at < utf8.size(); ++i) {
        const qsizetype length = std::min<qsizetype>(1 + data[i % size] % 8, utf8.size() - at);
        const ReceivedText built = BuildReceivedText(
            reinterpret_cast<const uint8_t*>(utf8.constData() + at), uint32_t(length), true, false);
        const HeldCharacter::Joined joined = held.Join(built.bytes);
        if (!joined.takeBack.isEmpty()) {
            if (!shown.endsWith(joined.takeBack))
                fail("marks taken back are not the pane's end");
            shown.chop(joined.takeBack.size());
            shown += joined.completed;
        }
        shown += joined.text;
        if (data[(i + 1) % size] & 0x80)
            shown += held.Release(false);
        counted += built.count;
        at += length;
    }
    shown += held.Release(false);
    if (held.IsHolding() || shown != whole || counted != utf8.size())
        fail("valid UTF-8 cut into chunks and frames does not show whole, once");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LocaleCodec::SetCharsetForTesting("UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkBuilding(data, uint32_t(size));
    if (size > 0)
        checkHoldBack(data, size);
    return 0;
}
