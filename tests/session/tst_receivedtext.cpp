// SPDX-License-Identifier: GPL-3.0-or-later
// A received chunk's display text and count in hex, text and line-break modes.
#include "ReceivedText.h"

#include <QTest>

// Each row goes through BuildReceivedText once, as a single chunk; nothing is carried from one row
// to the next.
class TestReceivedText : public QObject {
    Q_OBJECT
  private slots:
    void build_data();
    void build();
};

void TestReceivedText::build_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    // The length is given because the chunk holds a zero byte, where a plain C string would end.
    // Each byte becomes two capital digits and a space, the last one included, while the count
    // stays at 3 bytes.
    QTest::newRow("hex") << QByteArray("\x01\xAB\x00", 3) << false << false
                         << QByteArray("01 AB 00 ") << 3;
    QTest::newRow("hex edge values")
        << QByteArray("\x00\x41\xFF", 3) << false << false << QByteArray("00 41 FF ") << 3;
    QTest::newRow("text, zero as space")
        << QByteArray("A\0B", 3) << true << false << QByteArray("A B") << 3;
    QTest::newRow("text keeps CR LF")
        << QByteArray("a\r\nb") << true << false << QByteArray("a\r\nb") << 4;
    QTest::newRow("slash without /R")
        << QByteArray("ab/cd") << true << false << QByteArray("ab/cd") << 5;
    // The break goes in before the slash, which is kept. The count is that of the bytes received:
    // 5, though the text has grown to 7.
    QTest::newRow("/R ab/cd") << QByteArray("ab/cd") << true << true << QByteArray("ab\r\n/cd")
                              << 5;
    // Two slashes together get one break, ahead of the first.
    QTest::newRow("/R a//b") << QByteArray("a//b") << true << true << QByteArray("a\r\n//b") << 4;
    QTest::newRow("/R x/y/z") << QByteArray("x/y/z") << true << true << QByteArray("x\r\n/y\r\n/z")
                              << 5;
    // A slash that ends the chunk gets its break at once, without waiting to see whether another
    // slash follows.
    QTest::newRow("/R ends with slash")
        << QByteArray("ab/") << true << true << QByteArray("ab\r\n/") << 3;
    QTest::newRow("/R leading slash")
        << QByteArray("/a") << true << true << QByteArray("\r\n/a") << 2;
    // The first two slashes form a pair and the third starts anew, so breaks stand before the
    // first and the third.
    QTest::newRow("/R three slashes")
        << QByteArray("///") << true << true << QByteArray("\r\n//\r\n/") << 3;
    QTest::newRow("/R zero byte is a space")
        << QByteArray("a\0/b", 4) << true << true << QByteArray("a \r\n/b") << 4;
}

void TestReceivedText::build() {
    QFETCH(QByteArray, chunk);
    QFETCH(bool, textMode);
    QFETCH(bool, lineBreaks);
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    const ReceivedText built =
        BuildReceivedText(reinterpret_cast<const uint8_t*>(chunk.constData()),
                          uint32_t(chunk.size()), textMode, lineBreaks);
    // QByteArray compares by length and content, so a zero byte left in the text would fail here
    // rather than cut the comparison short.
    QCOMPARE(built.bytes, text);
    QCOMPARE(built.count, count);
}

QTEST_APPLESS_MAIN(TestReceivedText)
#include "tst_receivedtext.moc"
