// SPDX-License-Identifier: GPL-3.0-or-later
// A character cut between reads, in the locale's charset: held until its rest comes, shown as
// marks when its frame is shown first, and those marks taken back once it is whole.
#include "HeldCharacter.h"
#include "LocaleCodec.h"

#include <QTest>

class TestHeldCharacter : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { LocaleCodec::SetCharsetForTesting({}); }
    void aCutCharacterEndsWhole_data();
    void aCutCharacterEndsWhole();
};

void TestHeldCharacter::aCutCharacterEndsWhole_data() {
    // Steps: a chunk's bytes in hex, "show" (the frame is shown: what is held shows as it
    // stands, and may still be taken back), "final" (shown for good), "drop" (a new session).
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("holding");
    QTest::newRow("whole in one chunk")
        << QByteArray("UTF-8") << QStringList{"41e4b8ad42"} << QString("A中B") << false;
    QTest::newRow("cut, its rest in the next chunk")
        << QByteArray("UTF-8") << QStringList{"41e4b8", "ad42"} << QString("A中B") << false;
    QTest::newRow("cut, shown, then completed in place")
        << QByteArray("UTF-8") << QStringList{"41e4b8", "show", "ad42"} << QString("A中B") << false;
    QTest::newRow("cut at the last byte")
        << QByteArray("UTF-8") << QStringList{"41e4", "b8", "show", "ad"} << QString("A中")
        << false;
    QTest::newRow("still cut at the end")
        << QByteArray("UTF-8") << QStringList{"41e4b8"} << QString("A") << true;
    QTest::newRow("GB18030, cut") << QByteArray("GB18030") << QStringList{"41d6", "d042"}
                                  << QString("A中B") << false;
    QTest::newRow("GB18030, cut, shown, completed")
        << QByteArray("GB18030") << QStringList{"41d6", "show", "d042"} << QString("A中B") << false;
}

void TestHeldCharacter::aCutCharacterEndsWhole() {
    QFETCH(QByteArray, charset);
    QFETCH(QStringList, steps);
    QFETCH(QString, pane);
    QFETCH(bool, holding);
    LocaleCodec::SetCharsetForTesting(charset);
    HeldCharacter held;
    QString shown;
    for (const QString& step : steps) {
        if (step == "show" || step == "final") {
            shown += held.Release(step == "final");
            continue;
        }
        const HeldCharacter::Joined joined = held.Join(QByteArray::fromHex(step.toLatin1()));
        QVERIFY(shown.endsWith(joined.takeBack));
        shown.chop(joined.takeBack.size());
        shown += joined.completed + joined.text;
    }
    QCOMPARE(shown, pane);
    QCOMPARE(held.IsHolding(), holding);
}

QTEST_GUILESS_MAIN(TestHeldCharacter)
#include "tst_heldcharacter.moc"
