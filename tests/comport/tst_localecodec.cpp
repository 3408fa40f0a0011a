// SPDX-License-Identifier: GPL-3.0-or-later
// Locale charset conversion, UTF-8 and a Chinese legacy charset.
#include "LocaleCodec.h"

#include <QTest>

// Checks conversion between QString and the bytes of a charset, and how many bytes at the end of a
// chunk belong to a character not yet complete. Each test first sets the charset through
// SetCharsetForTesting, which LocaleCodec's static functions then use, so it has to come before
// any conversion. The expected bytes are written out, so the result does not hang on the locale of
// the machine.
class TestLocaleCodec : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this after each data row, failed ones too, so a row's charset does not carry
    // over to the next.
    void cleanup() { LocaleCodec::SetCharsetForTesting({}); }
    void roundTrip_data();
    void roundTrip();
    void unrepresentableBecomesQuestionMark();
    void incompleteTail_data();
    void incompleteTail();
};

void TestLocaleCodec::roundTrip_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // letter a would become part of \xAD.
    QTest::newRow("utf-8") << QByteArray("UTF-8") << QString("中a")
                           << QByteArray("\xE4\xB8\xAD"
                                         "a");
    QTest::newRow("gbk") << QByteArray("GBK") << QString("中a")
                         << QByteArray("\xD6\xD0"
                                       "a");
    QTest::newRow("gb18030") << QByteArray("GB18030") << QString("命令")
                             << QByteArray("\xC3\xFC\xC1\xEE");
    // This is the name glibc reports for the C locale's ASCII. The row expects é as C3 A9, not as
    // a question mark.
    QTest::newRow("C locale is utf-8")
        << QByteArray("ANSI_X3.4-1968") << QString("é") << QByteArray("\xC3\xA9");
}

void TestLocaleCodec::roundTrip() {
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    LocaleCodec::SetCharsetForTesting(charset);
    QCOMPARE(LocaleCodec::FromQString(text), bytes);
    QCOMPARE(LocaleCodec::ToQString(bytes), text);
}

void TestLocaleCodec::unrepresentableBecomesQuestionMark() {
    LocaleCodec::SetCharsetForTesting("GBK");
    // U+0E01, a Thai letter, has no GBK code; it alone becomes "?" and the letters around it stay.
    QCOMPARE(LocaleCodec::FromQString(QString("a\u0E01b")), QByteArray("a?b"));
    // A byte the charset cannot decode shows as the replacement character, and the rest follows.
    QCOMPARE(LocaleCodec::ToQString(QByteArray("a\xFF"
                                               "b")),
             QString("a\uFFFDb"));
}

// The held column counts the bytes at the end that may still grow into a character; 0 means that
// nothing is worth waiting for, whether the text is complete or invalid.
void TestLocaleCodec::incompleteTail_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("held");
    QTest::newRow("ascii") << QByteArray("UTF-8") << QByteArray("ab") << 0;
    // GB18030: one, two or four bytes a character; a byte of D6 may lead or trail.
    QTest::newRow("GB18030 ascii") << QByteArray("GB18030") << QByteArray("ab") << 0;
    QTest::newRow("GB18030 whole") << QByteArray("GB18030") << QByteArray("A\xD6\xD0") << 0;
    QTest::newRow("GB18030 lead of 2") << QByteArray("GB18030") << QByteArray("A\xD6") << 1;
    // The first two bytes pair up and the third is a new lead, so 1 is held. The last byte alone
    // cannot decide this; the pairing before it counts.
    QTest::newRow("GB18030 a trail that looks like a lead")
        << QByteArray("GB18030") << QByteArray("\xD6\xD6\xD6") << 1;
    // A second byte from 30 to 39 marks the four-byte form, so two more bytes are due.
    QTest::newRow("GB18030 2 of 4") << QByteArray("GB18030") << QByteArray("\x81\x30") << 2;
    QTest::newRow("GB18030 3 of 4") << QByteArray("GB18030") << QByteArray("a\x81\x30\x81") << 3;
    QTest::newRow("GB18030 whole 4")
        << QByteArray("GB18030") << QByteArray("\x81\x30\x81\x30") << 0;
    QTest::newRow("GB18030 FF starts none") << QByteArray("GB18030") << QByteArray("a\xFF") << 0;
    QTest::newRow("GBK lead of 2") << QByteArray("GBK") << QByteArray("a\xC3") << 1;
    QTest::newRow("GBK whole") << QByteArray("GBK") << QByteArray("a\xC3\xFC") << 0;
    QTest::newRow("whole 3-byte") << QByteArray("UTF-8") << QByteArray("\xE4\xB8\xAD") << 0;
    QTest::newRow("lead of 2") << QByteArray("UTF-8") << QByteArray("a\xC3") << 1;
    QTest::newRow("lead of 3") << QByteArray("UTF-8") << QByteArray("a\xE4") << 1;
    QTest::newRow("2 of 3") << QByteArray("UTF-8") << QByteArray("a\xE4\xB8") << 2;
    QTest::newRow("3 of 4") << QByteArray("UTF-8") << QByteArray("\xF0\x9F\x98") << 3;
    // C0 and C1 could only begin overlong forms, so no later byte could complete them and holding
    // them would gain nothing.
    QTest::newRow("C0 never starts one") << QByteArray("UTF-8") << QByteArray("a\xC0") << 0;
    QTest::newRow("C1 never starts one") << QByteArray("UTF-8") << QByteArray("a\xC1") << 0;
    QTest::newRow("F5 never starts one") << QByteArray("UTF-8") << QByteArray("a\xF5") << 0;
    QTest::newRow("FF never starts one") << QByteArray("UTF-8") << QByteArray("a\xFF") << 0;
    QTest::newRow("lone continuation") << QByteArray("UTF-8") << QByteArray("a\x80") << 0;
    // After E0 the second byte must be A0 to BF. With 80 the sequence is already invalid, so 0 is
    // held although E0 is a lead byte.
    QTest::newRow("overlong E0 80") << QByteArray("UTF-8") << QByteArray("\xE0\x80") << 0;
    QTest::newRow("surrogate ED A0") << QByteArray("UTF-8") << QByteArray("\xED\xA0") << 0;
    // F4 allows only 80 to 8F as its second byte, since F4 90 would start at U+110000.
    QTest::newRow("beyond U+10FFFF F4 90") << QByteArray("UTF-8") << QByteArray("\xF4\x90") << 0;
    // The counterpart of the E0 80 row: A0 is the lowest second byte allowed, so both bytes wait
    // for the third.
    QTest::newRow("E0 A0 may go on") << QByteArray("UTF-8") << QByteArray("\xE0\xA0") << 2;
}

void TestLocaleCodec::incompleteTail() {
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, held);
    LocaleCodec::SetCharsetForTesting(charset);
    QCOMPARE(LocaleCodec::IncompleteTail(bytes), qsizetype(held));
}

QTEST_APPLESS_MAIN(TestLocaleCodec)
#include "tst_localecodec.moc"
