// SPDX-License-Identifier: GPL-3.0-or-later
// The receive stream without a window: reads with their times, in a view, against the text a
// pane is given (a recording output that keeps it as one string).
#include "AnsiColours.h"
#include "LocaleCodec.h"
#include "ReceiveStream.h"
#include "RecordedPane.h"

#include <QTest>

class TestReceiveStream : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { LocaleCodec::SetCharsetForTesting("UTF-8"); }
    void readsBecomeThePanesText_data();
    void readsBecomeThePanesText();
};

void TestReceiveStream::readsBecomeThePanesText_data() {
    // Steps: "HEX@MS" a read of those bytes at that moment; "show" the frame is shown;
    // "typed" something else comes at the pane's end; "skip N@MS" bytes never shown.
    QTest::addColumn<QString>("view"); // hex, text, colours, rows
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<int>("counted");
    QTest::newRow("hex pairs, a line after each pause")
        << "hex" << QStringList{"0102@1000", "03@1100", "04@1201"} << "01 02 03 \n04 " << 4;
    QTest::newRow("text, a read within the pause goes on the line")
        << "text" << QStringList{"6f6b@1000", "2121@1050"} << "ok!!" << 4;
    QTest::newRow("text, a character cut between reads")
        << "text" << QStringList{"41e4b8@1000", "show", "ad42@1010"} << "A中B" << 5;
    // The first feedback: text that is not the stream's at the pane's end. The marks stay
    // and the character's rest shows as a mark of its own.
    QTest::newRow("text, the cut character's marks stay when something came after them")
        << "text" << QStringList{"41e4b8@1000", "show", "typed", "ad42@1010"}
        << QString("A\uFFFD\uFFFD[typed]\uFFFDB") << 5;
    QTest::newRow("colours: the sequence is left out, the text stays")
        << "colours" << QStringList{"1b5b33316d@1000", "726564@1010", "1b5b306d2e@1020"} << "red."
        << 13;
    // The second: a partial hex row the stream cannot take back; its row goes on below.
    QTest::newRow("a hex row that something came after goes on below")
        << "rows" << QStringList{"30313233@1000", "typed", "3435@1500"}
        << "00000000  30 31 32 33                                       |0123|[typed]\n"
           "00000000              34 35"
        << 6;
    QTest::newRow("hex rows fill in place") << "rows" << QStringList{"30313233@1000", "3435@1500"}
                                            << "00000000  30 31 32 33 34 35" << 6;
    QTest::newRow("skipped bytes: a note, and the rows' offset passes them")
        << "rows" << QStringList{"30@1000", "skip 16@1010", "31@1020"} << "" << 18;
}

void TestReceiveStream::readsBecomeThePanesText() {
    QFETCH(QString, view);
    QFETCH(QStringList, steps);
    QFETCH(QString, pane);
    QFETCH(int, counted);
    RecordedPane out;
    ReceiveStream stream(out);
    const ReceiveView chosen{view == "text" || view == "colours", false, view == "colours"};
    stream.ShowHexRows(view == "rows");
    uint64_t total = 0;
    for (const QString& step : steps) {
        if (step == "show") {
            stream.ReleaseHeld(false);
        } else if (step == "typed") {
            out.text += "[typed]";
        } else if (step.startsWith("skip ")) {
            const QStringList parts = step.mid(5).split('@');
            total += parts[0].toULongLong();
            stream.ShowSkipped(parts[0].toULongLong(), parts[1].toLongLong(), "[skipped]");
        } else {
            const QStringList parts = step.split('@');
            const QByteArray bytes = QByteArray::fromHex(parts[0].toLatin1());
            total += stream.Show(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 uint32_t(bytes.size()), chosen, 0, parts[1].toULongLong());
        }
    }
    QCOMPARE(total, uint64_t(counted));
    if (view == "rows" && pane.isEmpty()) {
        // The row after the note stands at offset 0x11, its first column blank.
        const QStringList lines = out.text.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("00000000  30"));
        QCOMPARE(lines[1], QString("[skipped]"));
        QVERIFY2(lines[2].startsWith("00000010     31"), qPrintable(lines[2]));
        return;
    }
    QCOMPARE(AnsiColours::WithoutMarks(out.text).left(pane.size()), pane);
    if (view == "colours")
        QVERIFY(out.text != AnsiColours::WithoutMarks(out.text)); // the colour is there
}

QTEST_GUILESS_MAIN(TestReceiveStream)
#include "tst_receivestream.moc"
