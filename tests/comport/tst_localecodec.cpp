// SPDX-License-Identifier: GPL-3.0-or-later
// Locale charset conversion, UTF-8 and a Chinese legacy charset.
#include "LocaleCodec.h"

#include <QTest>

// Checks conversion between QString and the locale's bytes in both directions, and how many bytes
// at the end of a read must wait for the rest of their character. The charset is shared state in
// LocaleCodec, so each test sets it before converting and cleanup() resets it afterwards.
class TestLocaleCodec : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this after each test function and each data row, failed ones too, so a charset
    // chosen by one does not reach the next.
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
    // The literal is split before "a" because a hex escape takes in all hex digits that follow,
    // and "a" is one.
    QTest::newRow("utf-8") << QByteArray("UTF-8") << QString("中a")
                           << QByteArray("\xE4\xB8\xAD"
                                         "a");
    QTest::newRow("gbk") << QByteArray("GBK") << QString("中a")
                         << QByteArray("\xD6\xD0"
                                       "a");
    QTest::newRow("gb18030") << QByteArray("GB18030") << QString("命令")
                             << QByteArray("\xC3\xFC\xC1\xEE");
    // ANSI_X3.4-1968 is the name glibc gives for the C locale's charset, plain ASCII. ASCII has no
    // é, so the expected C3 A9 shows that UTF-8 is used in its place.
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
    // GBK has no Thai letters, so U+0E01 turns into a single question mark and its neighbours
    // stay.
    QCOMPARE(LocaleCodec::FromQString(QString("a\u0E01b")), QByteArray("a?b"));
    // A byte the charset cannot decode shows as the replacement character, and the rest follows.
    QCOMPARE(LocaleCodec::ToQString(QByteArray("a\xFF"
                                               "b")),
             QString("a\uFFFDb"));
}

// The held column counts the bytes at the end that could still grow into a valid character; 0
// means nothing is worth waiting for.
void TestLocaleCodec::incompleteTail_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("held");
    QTest::newRow("ascii") << QByteArray("ab") << 0;
    QTest::newRow("whole 3-byte") << QByteArray("\xE4\xB8\xAD") << 0;
    QTest::newRow("lead of 2") << QByteArray("a\xC3") << 1;
    QTest::newRow("lead of 3") << QByteArray("a\xE4") << 1;
    QTest::newRow("2 of 3") << QByteArray("a\xE4\xB8") << 2;
    QTest::newRow("3 of 4") << QByteArray("\xF0\x9F\x98") << 3;
    QTest::newRow("C0 never starts one") << QByteArray("a\xC0") << 0;
    QTest::newRow("C1 never starts one") << QByteArray("a\xC1") << 0;
    QTest::newRow("F5 never starts one") << QByteArray("a\xF5") << 0;
    QTest::newRow("FF never starts one") << QByteArray("a\xFF") << 0;
    QTest::newRow("lone continuation") << QByteArray("a\x80") << 0;
    // After E0 the second byte must be A0 to BF, so E0 80 can never become valid and is not held,
    // while E0 A0 below is.
    QTest::newRow("overlong E0 80") << QByteArray("\xE0\x80") << 0;
    QTest::newRow("surrogate ED A0") << QByteArray("\xED\xA0") << 0;
    // After F4 the second byte may be at most 8F, since F4 8F BF BF is U+10FFFF.
    QTest::newRow("beyond U+10FFFF F4 90") << QByteArray("\xF4\x90") << 0;
    QTest::newRow("E0 A0 may go on") << QByteArray("\xE0\xA0") << 2;
}

void TestLocaleCodec::incompleteTail() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, held);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    QCOMPARE(LocaleCodec::IncompleteTail(bytes), qsizetype(held));
    // The same bytes under GBK must give 0, even those that UTF-8 holds back, such as E4 B8.
    LocaleCodec::SetCharsetForTesting("GBK");
    QCOMPARE(LocaleCodec::IncompleteTail(bytes), qsizetype(0));
}

QTEST_APPLESS_MAIN(TestLocaleCodec)
#include "tst_localecodec.moc"
