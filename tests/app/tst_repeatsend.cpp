// SPDX-License-Identifier: GPL-3.0-or-later
// A command sent again every period: what the board gets, what stops it, and the box that
// asks for the period.
#include "BoxRecorder.h"
#include "RepeatPeriod.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestRepeatSend : public QObject {
    Q_OBJECT
  private slots:
    void periodIsRead_data();
    void periodIsRead();
    void periodIsShown_data();
    void periodIsShown();
    void repeatsUntilStopped_data();
    void repeatsUntilStopped();
    void aRepeatFasterThanTheLineWaitsForIt();
    void theBoxRefusesWhatIsNoPeriod();
};

namespace {
QDialog* periodBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top);
            dialog && dialog->isVisible() && dialog->findChild<QLineEdit*>("answer"))
            return dialog;
    return nullptr;
}

// Types `period` into the box that "Repeat every…" opens and presses OK; whether it closed.
bool answerPeriod(WindowUnderTest& w, const QString& period) {
    if (!periodBox())
        w.RepeatEvery1->trigger();
    QDialog* box = periodBox();
    if (!box)
        return false;
    box->findChild<QLineEdit*>("answer")->setText(period);
    box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return !box->isVisible();
}

// Runs passes for `ms`, collecting what reaches the board.
void passFor(WindowOnPort& w, int ms, QByteArray& wire) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        ReceivePass(*w);
        wire += w.pty.receive(65536, 0);
    }
}
} // namespace

void TestRepeatSend::periodIsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms"); // 0: refused
    QTest::newRow("a number is milliseconds") << "250" << qint64(250);
    QTest::newRow("ms") << "250 ms" << qint64(250);
    QTest::newRow("seconds with a fraction") << "1.5 s" << qint64(1500);
    QTest::newRow("a comma for the point") << "1,5 s" << qint64(1500);
    QTest::newRow("minutes, any case, blanks around") << "  2 MIN " << qint64(120000);
    QTest::newRow("the shortest") << "10" << qint64(10);
    QTest::newRow("a day, the longest") << "1 d" << qint64(86400000);
    QTest::newRow("hours") << "24h" << qint64(86400000);
    QTest::newRow("shorter than the shortest") << "9 ms" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("longer than a day") << "25 h" << qint64(0);
    QTest::newRow("part of a millisecond") << "10.5" << qint64(0);
    QTest::newRow("text") << "often" << qint64(0);
    QTest::newRow("an unknown unit") << "2 weeks" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("negative") << "-100" << qint64(0);
    QTest::newRow("a number too long to hold") << "99999999999999999999" << qint64(0);
    // Its milliseconds would pass what a 64-bit number holds (UBSan sees the overflow).
    QTest::newRow("days past any number") << "999999999.999 d" << qint64(0);
    QTest::newRow("a day and a thousandth") << "1.001 d" << qint64(0);
}

void TestRepeatSend::periodIsRead() {
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    QCOMPARE(RepeatPeriod::Parse(text).value_or(0), ms);
}

void TestRepeatSend::periodIsShown_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ms") << qint64(250) << "250 ms";
    QTest::newRow("whole seconds") << qint64(2000) << "2 s";
    QTest::newRow("a fraction of a second") << qint64(1500) << "1.5 s";
    QTest::newRow("milliseconds past a second") << qint64(1001) << "1.001 s";
    QTest::newRow("minutes") << qint64(90000) << "1.5 min";
    QTest::newRow("a day") << qint64(86400000) << "1 d";
}

void TestRepeatSend::periodIsShown() {
    QFETCH(qint64, ms);
    QFETCH(QString, shown);
    QCOMPARE(RepeatPeriod::Format(ms), shown);
    QCOMPARE(RepeatPeriod::Parse(shown).value_or(0), ms); // what the box offers is taken back
}

void TestRepeatSend::repeatsUntilStopped_data() {
    QTest::addColumn<QString>("stop");
    QTest::newRow("Send clicked") << "send";
    QTest::newRow("OFF") << "off";
    QTest::newRow("the command changed") << "command";
    QTest::newRow("hex switched to text") << "text";
    QTest::newRow("the board went away") << "gone";
}

void TestRepeatSend::repeatsUntilStopped() {
    QFETCH(QString, stop);
    WindowOnPort w;
    BoxRecorder boxes;
    w->edtCmd->setText("41 42");
    QVERIFY(answerPeriod(*w, "20 ms"));
    QVERIFY(w->Repeating());
    QByteArray wire;
    QElapsedTimer clock;
    clock.start();
    while (wire.size() < 8 && clock.elapsed() < 5000)
        passFor(w, 5, wire);
    // Each send is the whole command, counted beside the button and by the Send counter.
    QVERIFY(wire.startsWith("ABABAB"));
    QVERIFY(w->Edit1->text().toInt() >= 3);
    QVERIFY(w->btnSend->toolTip().contains("20 ms"));
    QVERIFY(w->btnSend->isEnabled()); // it is what stops the repeat

    const int shownBeforeStop = w->RepeatCount();
    if (stop == "send")
        w->btnSend->click();
    else if (stop == "off")
        w->cmdCom->click();
    else if (stop == "command")
        w->edtCmd->setText("41 43");
    else if (stop == "text")
        w->checkSasc->click();
    else
        w.pty.closeMaster();
    if (stop == "gone") {
        clock.restart();
        while (w->Repeating() && clock.elapsed() < 5000)
            ReceivePass(*w);
    }
    QVERIFY(!w->Repeating());
    const int count = w->Session().SentCount() / 2; // every send was the whole command
    // The count shown was what went, or one less where a send went as the stop came.
    QVERIFY2(count == shownBeforeStop || count == shownBeforeStop + 1,
             qPrintable(QStringLiteral("%1 shown, %2 sent").arg(shownBeforeStop).arg(count)));
    QCOMPARE(w->Edit1->text(), QString());
    QVERIFY(!w->btnSend->toolTip().contains("20 ms"));
    if (stop == "gone")
        return; // the port's box said why; nothing more can reach a board that is gone
    // Nothing goes after the stop, and what went before reached the board whole.
    passFor(w, 100, wire);
    QCOMPARE(wire, QByteArray("AB").repeated(count));
    QCOMPARE(w->Session().SentCount(), 2 * count);
    QCOMPARE(w->edtCmd->text(), stop == "command" ? QString("41 43") : QString("41 42"));
    QCOMPARE(boxes.boxes.size(), 0);
}

void TestRepeatSend::aRepeatFasterThanTheLineWaitsForIt() {
    // 100 bytes at 9600 baud are on the line for 115 ms: a 10 ms period waits for each send
    // to go out, and every send that is counted reaches the board whole.
    WindowOnPort w;
    QString command;
    for (int i = 0; i < 100; ++i)
        command += QString::asprintf("%02X ", 0x30 + i % 10);
    w->edtCmd->setText(command.trimmed());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(answerPeriod(*w, "10"));
    QByteArray wire;
    passFor(w, 600, wire);
    w->btnSend->click();
    const qint64 elapsed = clock.elapsed();
    const int count = w->Session().SentCount() / 100;
    passFor(w, 300, wire);
    QVERIFY(count >= 2);
    QVERIFY2(count <= elapsed / 114 + 1, qPrintable(QString::number(count)));
    QCOMPARE(w->Session().SentCount(), 100 * count); // every send went whole
    QCOMPARE(wire.size(), 100 * count);
    QCOMPARE(wire, QByteArray::fromHex(command.toLatin1()).repeated(count));
}

void TestRepeatSend::theBoxRefusesWhatIsNoPeriod() {
    WindowOnPort w;
    w->edtCmd->setText("41");
    for (const char* period : {"0", "often", "5 ms", "2 d"}) {
        QVERIFY2(!answerPeriod(*w, period), period);
        const auto* refusal = periodBox()->findChild<QLabel*>("refusal");
        QVERIFY(refusal->isVisible() && !refusal->text().isEmpty());
        QVERIFY(!w->Repeating());
    }
    periodBox()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!periodBox());
    QVERIFY(!w->Repeating());
    QByteArray wire;
    passFor(w, 50, wire);
    QCOMPARE(wire, QByteArray()); // nothing was sent
    // The box offers the period asked for last.
    QVERIFY(answerPeriod(*w, "1.5 s"));
    w->btnSend->click();
    w->RepeatEvery1->trigger();
    QCOMPARE(periodBox()->findChild<QLineEdit*>("answer")->text(), QString("1.5 s"));
    periodBox()->reject();
}

QTEST_MAIN(TestRepeatSend)
#include "tst_repeatsend.moc"
