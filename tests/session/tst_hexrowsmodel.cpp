// SPDX-License-Identifier: GPL-3.0-or-later
// The hex rows as a pane shows them, against the rows of all the bytes at once: however reads
// cut them, the last row is filled in place and the text ends the same.
#include "HexRows.h"

#include <QTest>
#include <numeric>

namespace {
// What a pane holding the rows shows after each take: the shown row taken back, the text added.
QString shownAfter(HexRows& rows, const QByteArray& bytes, const QList<int>& cuts) {
    QString pane;
    qsizetype at = 0;
    for (int cut : cuts) {
        const qsizetype before = rows.Shown().size();
        const QString text =
            rows.Take(reinterpret_cast<const uint8_t*>(bytes.constData()) + at, uint32_t(cut));
        pane.chop(before);
        pane += text;
        at += cut;
    }
    return pane;
}

QByteArray fortyBytes() {
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += char(0x30 + i); // '0' to 'W'
    bytes[20] = '\n';            // not printable: a dot between the bars
    return bytes;
}
} // namespace

class TestHexRowsModel : public QObject {
    Q_OBJECT
  private slots:
    void readsCutAnywhereGiveTheSameRows_data();
    void readsCutAnywhereGiveTheSameRows();
    void aRowKeptShownGoesOnBelowAtItsOffset();
};

void TestHexRowsModel::readsCutAnywhereGiveTheSameRows_data() {
    QTest::addColumn<QList<int>>("cuts");
    QTest::newRow("one byte a read") << QList<int>(40, 1);
    QTest::newRow("reads across rows") << QList<int>{5, 14, 21};
    QTest::newRow("a row a read") << QList<int>{16, 16, 8};
    QTest::newRow("an empty read between") << QList<int>{16, 0, 24};
}

void TestHexRowsModel::readsCutAnywhereGiveTheSameRows() {
    QFETCH(QList<int>, cuts);
    QCOMPARE(std::accumulate(cuts.begin(), cuts.end(), 0), 40);
    const QByteArray bytes = fortyBytes();
    HexRows whole;
    const QString expected = shownAfter(whole, bytes, {40});
    QVERIFY(expected.startsWith("00000000  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  "
                                "|0123456789:;<=>?|\n"
                                "00000010  40 41 42 43 0a 45 46 47  48 49 4a 4b 4c 4d 4e 4f  "
                                "|@ABC.EFGHIJKLMNO|\n"
                                "00000020  50 51 52 53 54 55 56 57"));
    HexRows cut;
    QCOMPARE(shownAfter(cut, bytes, cuts), expected);
    QCOMPARE(cut.Offset(), uint64_t(40));
    QCOMPARE(cut.Shown(), whole.Shown()); // the last row is still open, the same way
}

void TestHexRowsModel::aRowKeptShownGoesOnBelowAtItsOffset() {
    // Something else came after a partial row (a line of the port's): the row stays, and the
    // rest of its bytes go on a row of their own at the same offset, their columns only.
    const QByteArray bytes = fortyBytes();
    HexRows rows;
    QString pane = shownAfter(rows, bytes, {20});
    rows.KeepShown();
    QVERIFY(rows.Shown().isEmpty());
    pane += QLatin1Char('\n'); // where the other line went
    pane += rows.Take(reinterpret_cast<const uint8_t*>(bytes.constData()) + 20, 12);
    const QStringList lines = pane.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // the row completed ends with its line break
    QVERIFY(lines[3].isEmpty());
    QVERIFY(lines[1].startsWith("00000010  40 41 42 43  "));
    QCOMPARE(lines[2], QString("00000010              0a 45 46 47  48 49 4a 4b 4c 4d 4e 4f  "
                               "|    .EFGHIJKLMNO|"));
    QCOMPARE(rows.Offset(), uint64_t(32));
    // Bytes never shown move the offset on and leave their columns blank.
    rows.Skip(20);
    QCOMPARE(rows.Offset(), uint64_t(52));
    rows.Restart();
    QCOMPARE(rows.Offset(), uint64_t(0));
    QVERIFY(rows.Shown().isEmpty());
}

QTEST_GUILESS_MAIN(TestHexRowsModel)
#include "tst_hexrowsmodel.moc"
