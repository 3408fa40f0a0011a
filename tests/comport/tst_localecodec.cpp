// Locale charset conversion, UTF-8 and a Chinese legacy charset.
#include "LocaleCodec.h"

#include <QTest>

class TestLocaleCodec : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { LocaleCodec::SetCharsetForTesting({}); }
    void roundTrip_data();
    void roundTrip();
    void unrepresentableBecomesQuestionMark();
};

void TestLocaleCodec::roundTrip_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf-8") << QByteArray("UTF-8") << QString("中a")
                           << QByteArray("\xE4\xB8\xAD"
                                         "a");
    QTest::newRow("gbk") << QByteArray("GBK") << QString("中a")
                         << QByteArray("\xD6\xD0"
                                       "a");
    QTest::newRow("gb18030") << QByteArray("GB18030") << QString("命令")
                             << QByteArray("\xC3\xFC\xC1\xEE");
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
    QCOMPARE(LocaleCodec::FromQString(QString("a\u0E01b")), QByteArray("a?b"));
    // A byte the charset cannot decode shows as the replacement character, and the rest follows.
    QCOMPARE(LocaleCodec::ToQString(QByteArray("a\xFF"
                                               "b")),
             QString("a\uFFFDb"));
}

QTEST_APPLESS_MAIN(TestLocaleCodec)
#include "tst_localecodec.moc"
