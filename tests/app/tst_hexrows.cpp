// SPDX-License-Identifier: GPL-3.0-or-later
// "Hex with text beside" in the real window: the rows `hexdump -C` prints, however reads cut them.
#include "FakeClock.h"
#include "ModalBoxes.h"
#include "SessionLog.h"
#include "TestWindow.h"
#include "TimeStamp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

// Checks the hex view that shows rows in the form hexdump -C prints. The expected text comes from
// row() and rows(), which are themselves held against the installed hexdump where there is one.
// show() hands bytes to the window as if they had been received, and Pane().Flush() ends the
// frame, so the pane is compared after a flush. How reads and frames cut the bytes must not matter
// to the rows. Further tests take the rows through view changes, sessions, arrival times, the text
// log and a restart.
class TestHexRows : public QObject {
    Q_OBJECT
  private slots:
    // Runs after each test, a failed one too, so a file chooser set for one test does not answer
    // in the next.
    void cleanup() { ModalBoxes::SetFileChooserForTesting({}); }
    void itemStandsInThePanesMenu();
    void rowsAsHexdumpPrintsThem_data();
    void rowsAsHexdumpPrintsThem();
    void choiceFollowsTheView_data();
    void choiceFollowsTheView();
    void rowsAcrossViewsAndSessions_data();
    void rowsAcrossViewsAndSessions();
    void eachRowHasItsFirstBytesTime();
    void textLogTakesWholeRows();
    void choiceSurvivesARestart_data();
    void choiceSurvivesARestart();
};

namespace {
// One row as `hexdump -C` prints it; the columns before `first` blank (bytes shown elsewhere).
QString row(quint64 offset, const QByteArray& bytes, int first = 0) {
    QString hex, text;
    for (int column = 0; column < 16; ++column) {
        const qsizetype i = column - first;
        const bool filled = i >= 0 && i < bytes.size();
        hex += filled ? QString::asprintf("%02x ", uint8_t(bytes[i])) : QStringLiteral("   ");
        if (column == 7)
            hex += QLatin1Char(' ');
        // Columns before first get a blank so that the text keeps its place, but nothing is added
        // after the last byte: the closing bar follows it at once, as hexdump prints it. Bytes
        // from 0x80 up become dots whether char is signed or not.
        if (i < bytes.size())
            text += QLatin1Char(!filled                               ? ' '
                                : bytes[i] >= 0x20 && bytes[i] < 0x7F ? bytes[i]
                                                                      : '.');
    }
    return QString::asprintf("%08llx  ", static_cast<unsigned long long>(offset)) + hex + " |" +
           text + "|";
}

// The pane's text for `bytes` from offset 0: a line break after each whole row.
QString rows(const QByteArray& bytes) {
    QStringList out;
    for (qsizetype at = 0; at < bytes.size(); at += 16)
        out << row(quint64(at), bytes.mid(at, 16));
    // The empty last string makes join() end in a line break. 32 bytes give two rows and a break,
    // 33 bytes three rows and none after the unfinished third.
    if (bytes.size() % 16 == 0)
        out << QString();
    return out.join(QLatin1Char('\n'));
}

// What Debian's `hexdump -C -v` prints for `bytes` in the same form (its closing offset line
// left out); null where it is not installed.
QString hexdumpOf(const QByteArray& bytes) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("hexdump"));
    if (program.isEmpty())
        return {};
    QProcess hexdump;
    hexdump.start(program, {QStringLiteral("-C"), QStringLiteral("-v")});
    hexdump.write(bytes);
    // hexdump reads until its input ends, so without this it would wait for more.
    hexdump.closeWriteChannel();
    // The test's own thread waits for the installed hexdump: at most 10 s, then 2 s for the kill.
    if (!hexdump.waitForFinished(10000)) {
        hexdump.kill();
        hexdump.waitForFinished(2000);
        // Returns a text that matches no row, so the comparison fails; null would pass for hexdump
        // not installed.
        return QStringLiteral("hexdump did not finish");
    }
    QString out = QString::fromLatin1(hexdump.readAllStandardOutput());
    out.chop(1); // the offset line's end
    // With the final line end gone, the last one left stands before the closing offset line;
    // cutting behind it removes that line. For 17 bytes 00000011 goes and two rows stay.
    out.truncate(out.lastIndexOf(QLatin1Char('\n')) + 1);
    if (bytes.size() % 16 != 0)
        out.chop(1);
    return out;
}

// 7 is odd, so no value comes twice in the first 256 bytes: 1D, 24, 2B and so on. A byte in the
// wrong place is therefore visible.
QByteArray pattern(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((i * 7 + 0x1D) & 0xFF);
    return bytes;
}

void show(WindowUnderTest& w, const QByteArray& bytes, qint64 arrivalMs = -1) {
    w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                         uint32_t(bytes.size()), arrivalMs);
}

// A window with the rows on and an empty pane.
void startRows(WindowUnderTest& w) {
    w.menuHexWithText->trigger();
    QVERIFY(w.menuHexWithText->isChecked());
    w.btnClear->click();
}
} // namespace

void TestHexRows::itemStandsInThePanesMenu() {
    TestWindow w;
    QCOMPARE(w->menuHexWithText->text(), QString("十六进制并列文本"));
    w->menuEnglish->trigger();
    QCOMPARE(w->menuHexWithText->text(), QString("Hex with text beside"));
    emit w->mem->customContextMenuRequested(QPoint(5, 5));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(w->menuHexWithText);
    QVERIFY(at > 0);
    QCOMPARE(items[at - 1], w->menuAnsiColours);
    QVERIFY(w->menuHexWithText->isCheckable());
    menu->close();
}

void TestHexRows::rowsAsHexdumpPrintsThem_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("reads"); // the sizes of the reads; the last takes the rest
    QTest::addColumn<bool>("framed");      // each read in a frame of its own, after a pause
    QList<int> ones, sevens;
    for (int i = 0; i < 14; ++i)
        ones << 1;
    // 42 reads of 7 bytes make 294; the last read then takes the remaining 6 of the 300. As 16 is
    // no multiple of 7, the reads end at varying columns.
    for (int i = 0; i < 300 / 7; ++i)
        sevens << 7;
    QTest::newRow("1 byte") << pattern(1) << QList<int>{} << false;
    QTest::newRow("15 bytes, one a read") << pattern(15) << ones << true;
    QTest::newRow("16 bytes as 15 and 1") << pattern(16) << QList<int>{15} << true;
    QTest::newRow("17 bytes as 1 and 16") << pattern(17) << QList<int>{1} << true;
    QTest::newRow("33 bytes as 16 and 17, one frame") << pattern(33) << QList<int>{16} << false;
    QTest::newRow("33 bytes as 17 and 16") << pattern(33) << QList<int>{17} << true;
    QByteArray everyValue;
    for (int i = 0; i < 300; ++i)
        everyValue += char(i & 0xFF);
    QTest::newRow("every byte value, reads of 7") << everyValue << sevens << true;
    QTest::newRow("every byte value, reads of 7, one frame") << everyValue << sevens << false;
    // hexdump -C would print "*" for the repeated rows: the pane shows every row.
    QTest::newRow("repeated rows") << QByteArray(50, '\0') << QList<int>{5, 40} << true;
}

void TestHexRows::rowsAsHexdumpPrintsThem() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, reads);
    QFETCH(bool, framed);
    const QString expected = rows(bytes);
    const QString real = hexdumpOf(bytes);
    if (!real.isNull())
        QCOMPARE(expected, real);
    TestWindow w;
    FakeClock clock(50000);
    startRows(*w);
    qsizetype from = 0;
    for (int size : reads + QList<int>{int(bytes.size())}) {
        const QByteArray read = bytes.mid(from, size);
        from += read.size();
        show(*w, read);
        if (framed) {
            w->Pane().Flush();
            clock.now += 500; // a pause does not cut a row
        }
    }
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText(), expected);
    // Copy of the whole pane and Save as take the rows as they are shown.
    QCOMPARE(ReceiveMemo::JoinedText(w->mem->Store()), expected);
    QCOMPARE(w->Session().ReceivedCount(), int(bytes.size()));
}

void TestHexRows::choiceFollowsTheView_data() {
    QTest::addColumn<bool>("textView");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hex, off: as before") << false << false << QString("41 42 0D ");
    QTest::newRow("hex, on") << false << true << row(0, "AB\r");
    QTest::newRow("text, on: greyed, text as before") << true << true << QString("AB\n");
    QTest::newRow("text, off: greyed") << true << false << QString("AB\n");
}

void TestHexRows::choiceFollowsTheView() {
    QFETCH(bool, textView);
    QFETCH(bool, ticked);
    QFETCH(QString, shown);
    TestWindow w;
    FakeClock clock(50000);
    QVERIFY(!w->menuHexWithText->isChecked()); // off at a first start
    QVERIFY(w->menuHexWithText->isEnabled());
    // The item has to be ticked before the text view is chosen, as a greyed action ignores
    // trigger(); the second trigger() below checks just that.
    if (ticked)
        w->menuHexWithText->trigger();
    w->checkAsc->setChecked(textView);
    QCOMPARE(w->menuHexWithText->isEnabled(), !textView);
    if (textView)
        w->menuHexWithText->trigger(); // greyed: nothing changes
    QCOMPARE(w->menuHexWithText->isChecked(), ticked);
    w->btnClear->click();
    show(*w, "AB\r");
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText(), shown);
}

void TestHexRows::rowsAcrossViewsAndSessions_data() {
    // ">x" shows the bytes x; "frame" ends the pane's frame; "on"/"off" the menu item;
    // "text"/"hex" the view; "skip:N" N bytes the reader could not keep; "type:x" the user
    // types x at the pane's end; "port" switches the port.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the rows begin on a line of their own")
        << QStringList{">AB", "on", ">CDEFGHIJKLMNOPQRS"}
        << "41 42 \n" + row(0, "CDEFGHIJKLMNOPQR") + "\n" + row(16, "S");
    QTest::newRow("Clear begins at offset 0")
        << QStringList{"on", ">" + QString(20, 'a'), "clear", ">xyz"} << row(0, "xyz");
    QTest::newRow("the text view ends the row, the hex view begins again")
        << QStringList{"on", ">hello", "frame", "text", ">hi\r\n", "hex", ">ok"}
        << row(0, "hello") + "\nhi\n" + row(0, "ok");
    QTest::newRow("off ends the row, the hex view goes on as before")
        << QStringList{"on", ">hello", "frame", "off", ">AB"} << row(0, "hello") + "\n41 42 ";
    QTest::newRow("a port switch begins again")
        << QStringList{"on", ">hello", "frame", "port", ">ok"}
        << row(0, "hello") + "\n" + row(0, "ok");
    // 5 bytes shown and 20 skipped put the next one at offset 25, which is column 9 of the row at
    // 16. The seven x fill that row to column 15, and the y begin the row at 32.
    QTest::newRow("bytes not shown keep their offsets")
        << QStringList{"on", ">hello", "skip:20", ">xxxxxxxyyyyyyy"}
        << row(0, "hello") + "\n[20 bytes not shown: the window fell behind]\n" +
               row(16, "xxxxxxx", 9) + "\n" + row(32, "yyyyyyy");
    // 2 to the power of 32 is 100000000 in hex. The offset needs nine digits and must not wrap
    // round to 0 as it would in 32 bits.
    QTest::newRow("past 4 GiB a ninth digit")
        << QStringList{"on", "skip:4294967296", ">z"}
        << "[4294967296 bytes not shown: the window fell behind]\n" + row(0x100000000, "z");
    // The typed mark stands after the row's closing bar and must stay, so the row is not rewritten
    // in place. Its rest, offsets 5 to 15, goes into a row of its own with five blank columns.
    QTest::newRow("text typed after a row stays; the row goes on below")
        << QStringList{"on", ">hello", "frame", "type:!", ">0123456789AB"}
        << row(0, "hello") + "!\n" + row(0, "0123456789A", 5) + "\n" + row(16, "B");
}

void TestHexRows::rowsAcrossViewsAndSessions() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    TestWindow w;
    FakeClock clock(50000);
    w->menuEnglish->trigger();
    w->btnClear->click();
    for (const QString& step : steps) {
        if (step.startsWith('>'))
            show(*w, step.mid(1).toLatin1());
        else if (step == "frame")
            w->Pane().Flush();
        else if (step == "on" || step == "off")
            w->menuHexWithText->setChecked(step == "on");
        else if (step == "text" || step == "hex")
            w->checkAsc->setChecked(step == "text");
        else if (step == "clear")
            w->btnClear->click();
        else if (step == "port")
            w->cmdCom->click(); // OFF
        else if (step.startsWith("skip:"))
            w->Session().ShowSkipped(step.mid(5).toULongLong(), 0);
        else if (step.startsWith("type:")) {
            w->mem->MoveCaretToEnd();
            w->mem->InsertText(step.mid(5));
        } else
            QFAIL(qPrintable("unknown step " + step));
    }
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText(), expected);
}

// 40 bytes come as 20 and 20. The row at 16 takes four bytes from the first read and twelve from
// the second, and keeps the time of the first; the row at 32 is the first to carry t2.
void TestHexRows::eachRowHasItsFirstBytesTime() {
    TestWindow w;
    FakeClock clock(50000);
    startRows(*w);
    w->menuArrivalTimes->trigger();
    const qint64 t1 = 1'800'000'000'000, t2 = t1 + 1234;
    const QByteArray bytes = pattern(40);
    show(*w, bytes.first(20), t1);
    w->Pane().Flush();
    show(*w, bytes.sliced(20), t2);
    w->Pane().Flush();
    auto stamp = [](qint64 ms) { return LocalTimeStamp(ms).mid(11) + ' '; };
    QCOMPARE(w->mem->toPlainText(), stamp(t1) + row(0, bytes.first(16)) + "\n" + stamp(t1) +
                                        row(16, bytes.sliced(16, 16)) + "\n" + stamp(t2) +
                                        row(32, bytes.sliced(32)));
}

void TestHexRows::textLogTakesWholeRows() {
    TestWindow w;
    FakeClock clock(50000);
    startRows(*w);
    const QString path = w.folder.path() + "/rows.log";
    ModalBoxes::SetFileChooserForTesting([path](const QString&, const QString&) { return path; });
    w->menuStartLog->trigger();
    QVERIFY(w->TextLogging());
    const qint64 t1 = 1'800'000'000'000, t2 = t1 + 1234;
    show(*w, "hello", t1);
    w->Pane().Flush();
    w->LogTick(); // the second's hand-over comes while the row is still filling
    show(*w, " world, and more", t2);
    w->Pane().Flush();
    w->LogTick();
    w->menuStopLog->trigger();
    auto written = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_COMPARE(written(), SessionLog::Stamp(t1) + " RX " + row(0, "hello world, and") + "\n" +
                                SessionLog::Stamp(t2) + " RX " + row(16, " more") + "\n");
}

void TestHexRows::choiceSurvivesARestart_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("textView");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ticked") << true << false << row(0, "A");
    QTest::newRow("ticked, in the text view") << true << true << QString("A");
    QTest::newRow("off, the default: no key") << false << false << QString("41 ");
}

void TestHexRows::choiceSurvivesARestart() {
    QFETCH(bool, ticked);
    QFETCH(bool, textView);
    QFETCH(QString, shown);
    TestWindow w;
    if (ticked)
        w->menuHexWithText->trigger();
    w->checkAsc->setChecked(textView);
    w.destroy();
    // The section is there only when one of the two choices differs from its default, and the key
    // only while the item is ticked, so a run with the defaults adds neither.
    QCOMPARE(w.configText().contains("[MODES]"), ticked || textView);
    QCOMPARE(w.configText().contains("HexWithText=1\n"), ticked);
    QVERIFY(!w.configText().contains("HexWithText=0"));
    w.start();
    QCOMPARE(w->menuHexWithText->isChecked(), ticked);
    QCOMPARE(w->menuHexWithText->isEnabled(), !textView);
    FakeClock clock(50000);
    w->btnClear->click();
    show(*w, "A");
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText(), shown);
}

QTEST_MAIN(TestHexRows)
#include "tst_hexrows.moc"
