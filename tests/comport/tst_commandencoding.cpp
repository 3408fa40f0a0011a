// SPDX-License-Identifier: GPL-3.0-or-later
// The two command parsers and the check byte.
#include "CommandEncoding.h"

#include <QTest>
#include <vector>

// Drives the command parsers and the check byte with fixed inputs and compares the exact results.
// The hex and plain text tests read rows of text from their _data functions and convert them into
// a zeroed 64-byte buffer. The limit tests go one past the 65536-byte maximum. No state passes
// from one test to another.
class TestCommandEncoding : public QObject {
    Q_OBJECT
  private slots:
    void hexText_data();
    void hexText();
    void hexLimit();
    void text_data();
    void text();
    void textLimit();
    void checkByte();
};

void TestCommandEncoding::hexText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: refused
    QTest::addColumn<int>("faultAt");      // where the box says it is wrong; -1: nowhere
    QTest::newRow("pairs with a space") << QByteArray("12 AB") << QByteArray("\x12\xAB") << -1;
    QTest::newRow("pairs without space") << QByteArray("12AB") << QByteArray("\x12\xAB") << -1;
    QTest::newRow("lower case") << QByteArray("12 ab") << QByteArray("\x12\xAB") << -1;
    QTest::newRow("space after last pair") << QByteArray("59 48 ") << QByteArray("\x59\x48") << -1;
    QTest::newRow("mixed spacing") << QByteArray("0102 03") << QByteArray("\x01\x02\x03") << -1;
    // The explicit length keeps the zero byte: built from the literal alone, the array would end
    // at the NUL and the row would read as a refusal.
    QTest::newRow("zero byte") << QByteArray("00") << QByteArray("\x00", 1) << -1;
    QTest::newRow("empty") << QByteArray("") << QByteArray() << -1;
    QTest::newRow("two spaces") << QByteArray("12  AB") << QByteArray() << 3;
    QTest::newRow("leading space") << QByteArray(" 12") << QByteArray() << 0;
    QTest::newRow("tab") << QByteArray("12\tAB") << QByteArray() << 2;
    // Offset 4 is the end of the text, where the second digit of the last pair is missing.
    QTest::newRow("odd digit count") << QByteArray("12 A") << QByteArray() << 4;
    QTest::newRow("0x prefix") << QByteArray("0x12") << QByteArray() << 1;
    QTest::newRow("non-hex letter") << QByteArray("1G") << QByteArray() << 1;
    QTest::newRow("two-byte character") << QByteArray("12 \xE4\xB8\xAD") << QByteArray() << 3;
    QTest::newRow("only a space") << QByteArray(" ") << QByteArray() << 0;
}

void TestCommandEncoding::hexText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    uint8_t buffer[64] = {};
    QFETCH(int, faultAt);
    const int32_t n = HexTextToBytes(buffer, text.constData(), 64);
    // This must come before the next check: a negative n would make QByteArray measure the buffer
    // as a C string.
    QCOMPARE(n, int32_t(bytes.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), n), bytes);
    // Empty and refused text both give 0 bytes; only the fault offset tells them apart, -1 against
    // a position.
    QCOMPARE(HexTextFaultAt(text.constData()), faultAt);
}

void TestCommandEncoding::hexLimit() {
    // One byte more than the limit, so a parser that overruns by one still writes inside the
    // vector.
    std::vector<uint8_t> buffer(65537);
    QByteArray full;
    for (int i = 0; i < 65536; ++i)
        full += "A5 ";
    QCOMPARE(HexTextToBytes(buffer.data(), full.constData(), 65536), 65536);
    QCOMPARE(buffer[65535], uint8_t(0xA5));
    // Makes 65537 pairs. Text over the limit is refused whole with 0, not cut to the first 65536
    // bytes.
    full += "5A";
    QCOMPARE(HexTextToBytes(buffer.data(), full.constData(), 65536), 0);
    QCOMPARE(HexTextToBytes(buffer.data(), "01 02 03", 2), 0);
}

void TestCommandEncoding::text_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("blanks kept") << QByteArray(" 01 02 ");
    QTest::newRow("two-byte character") << QByteArray("\xD6\xD0");
    QTest::newRow("empty") << QByteArray();
}

void TestCommandEncoding::text() {
    QFETCH(QByteArray, text);
    uint8_t buffer[64] = {};
    const int32_t n = TextToBytes(buffer, text.constData(), 64);
    // The count is in bytes, not characters: the row D6 D0 gives 2.
    QCOMPARE(n, int32_t(text.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), n), text);
}

void TestCommandEncoding::textLimit() {
    std::vector<uint8_t> buffer(65537);
    QByteArray text(65536, 'x');
    QCOMPARE(TextToBytes(buffer.data(), text.constData(), 65536), 65536);
    text += 'y';
    QCOMPARE(TextToBytes(buffer.data(), text.constData(), 65536), 0);
}

void TestCommandEncoding::checkByte() {
    const uint8_t pair[] = {0x12, 0xAB};
    // The XOR starts from 0x7F: 0x12 ^ 0xAB = 0xB9, and 0xB9 ^ 0x7F = 0xC6.
    QCOMPARE(XorCheckByte(pair, 2), uint8_t(0xC6));
    const uint8_t abc[] = {'a', 'b', 'c'};
    QCOMPARE(XorCheckByte(abc, 3), uint8_t(0x1F));
    // With length 0 no byte is read and the start value comes back unchanged.
    QCOMPARE(XorCheckByte(abc, 0), uint8_t(0x7F));
}

QTEST_APPLESS_MAIN(TestCommandEncoding)
#include "tst_commandencoding.moc"
