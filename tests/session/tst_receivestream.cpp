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
    // "typed" something else comes at the pane's end; "skip N@MS" bytes never shown;
    // "sent HEX" a command the port took; "event" a port's line (ON, lost).
    // View: hex, text, colours or rows, then any of "lineends" (a line only at the board's
    // line end), "pause" (a hex row after a pause), "sent" (sent commands shown).
    QTest::addColumn<QString>("view");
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
    // A line by the board's line ends only, however slowly a line comes and however it is cut.
    QTest::newRow("line ends only: a prompt and its echo after a pause stay one line")
        << "text lineends"
        << QStringList{"756172743a7e2420@1000", "6865@1900", "6c700d@2500", "0a6f6b@2510"}
        << "uart:~$ help\r\nok" << 16;
    QTest::newRow("line ends only: progress dots stay on their line")
        << "text lineends"
        << QStringList{"45726173696e6720666c617368@1000", "2e@1200", "2e@1400", "2e@1600",
                       "20646f6e650a@1800"}
        << "Erasing flash... done\n"
        << 22;
    QTest::newRow("line ends only: a port's line still ends the line")
        << "text lineends" << QStringList{"626f6f74@1000", "event", "6f6b@1010"}
        << "boot\n[event]\nok" << 6;
    QTest::newRow("by default the pause still starts a line")
        << "text" << QStringList{"756172743a7e2420@1000", "68656c70@1900"} << "uart:~$ \nhelp"
        << 12;
    QTest::newRow("line ends only leaves the hex view to its pause")
        << "hex lineends" << QStringList{"01@1000", "02@1200"} << "01 \n02 " << 2;
    // Sent commands, each on its line among the received ones, in the order they went.
    QTest::newRow("sent commands stand between the lines they came between")
        << "hex sent" << QStringList{"01@1000", "sent 0a0b", "02@1010", "03@1020", "sent 0c"}
        << "01 \n0A 0B \n02 03 \n0C " << 3;
    QTest::newRow("a sent text command in the text view, the next read on a line of its own")
        << "text lineends sent" << QStringList{"3e20@1000", "sent 7665720d", "312e320a@1010"}
        << "> \nver\r\n1.2\n"
        << 6;
    QTest::newRow("without the choice a sent command is not shown")
        << "hex" << QStringList{"01@1000", "sent 0a0b", "02@1010"} << "01 02 " << 2;
    // Hex rows that begin after a pause, at their offset.
    QTest::newRow("a hex row after a pause begins a row of its own")
        << "rows pause" << QStringList{"30313233@1000", "3435@1500"}
        << "00000000  30 31 32 33                                       |0123|\n"
           "00000000              34 35"
        << 6;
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
    const QStringList words = view.split(' ');
    const QString base = words[0];
    ReceiveView chosen{base == "text" || base == "colours", false, base == "colours"};
    chosen.lineEndsOnly = words.contains("lineends");
    chosen.rowsAtPause = words.contains("pause");
    chosen.showSent = words.contains("sent");
    stream.ShowHexRows(base == "rows");
    uint64_t total = 0;
    for (const QString& step : steps) {
        if (step == "show") {
            stream.ReleaseHeld(false);
        } else if (step == "event") {
            out.StartNewLine("[event]", false); // what the window does with a port's line
            stream.LineEnded();
        } else if (step == "typed") {
            out.text += "[typed]";
        } else if (step.startsWith("sent ")) {
            // What the session does with a command the port took.
            const QByteArray bytes = QByteArray::fromHex(step.mid(5).toLatin1());
            if (chosen.showSent)
                stream.ShowSent(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                uint32_t(bytes.size()), chosen, 0);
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
    if (base == "rows" && pane.isEmpty()) {
        // The row after the note stands at offset 0x11, its first column blank.
        const QStringList lines = out.text.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("00000000  30"));
        QCOMPARE(lines[1], QString("[skipped]"));
        QVERIFY2(lines[2].startsWith("00000010     31"), qPrintable(lines[2]));
        return;
    }
    QCOMPARE(AnsiColours::WithoutMarks(out.text).left(pane.size()), pane);
    // The colour is there: the board's, or the sent lines', which ends with them.
    if (base == "colours" || (chosen.showSent && steps.join(' ').contains("sent"))) {
        QVERIFY(out.text != AnsiColours::WithoutMarks(out.text));
        AnsiColours::Style style = 0;
        for (const QChar c : out.text)
            if (AnsiColours::IsMark(c))
                style = AnsiColours::Applied(style, c);
        QCOMPARE(int(style), 0); // what the board sends next is in the pane's own look
    }
}

QTEST_GUILESS_MAIN(TestReceiveStream)
#include "tst_receivestream.moc"
