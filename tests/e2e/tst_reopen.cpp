// SPDX-License-Identifier: GPL-3.0-or-later
// A board that goes away while ON, with "Reopen when it comes back": no box, a line in the pane
// and the log, and the same port opened again with the same settings once it is back.
#include "BoxRecorder.h"
#include "ReceiveMemo.h"
#include "Scenario.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

class TestReopen : public QObject {
    Q_OBJECT
  private slots:
    void aDeviceThatComesBackIsReopened();
    void withoutTheChoiceTheLossIsABox();
    void offEndsTheWaiting();
    void aFlappingDeviceOpensAtMostOnceASecond();
    void whatCameBeforeTheLossShowsBeforeIt();
    void onlyTheDeviceOfTheOpenIsTakenAgain();
};

namespace {
template <typename Done> bool passUntil(WindowOnPort& w, Done done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        ReceivePass(*w);
    }
    return true;
}

QString paneText(WindowOnPort& w) {
    w->Pane().Flush();
    return w->mem->toPlainText();
}

// The board's end of the line goes away, as a USB adapter pulled out: its link goes first (as
// udev's under /dev/serial), then the device, and the program's reads fail.
void pullOut(WindowOnPort& w) {
    QFile::remove(w.folder.ports() + "/COM1");
    w.pty.closeMaster();
}
} // namespace

void TestReopen::aDeviceThatComesBackIsReopened() {
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    w->checkAsc->setChecked(true);
    w->cboRate->setCurrentIndex(w->cboRate->findText("115200"));
    const QString log = w.folder.path() + "/session.log";
    w->StartLogTo(log);
    w->cmdCom->click();
    QVERIFY(w->Port().IsOpen());
    const RawTermios before = w.line();
    QVERIFY(w.pty.send("one\r\n"));
    QVERIFY(passUntil(w, [&] { return paneText(w).contains("one"); }));

    pullOut(w);
    QVERIFY(passUntil(w, [&] { return w->WaitingForBoard() && !w->Port().IsOpen(); }));
    // No box; the toggle stays ON, greyed, and says that it waits.
    QCOMPARE(boxes.boxes.size(), 0);
    QVERIFY(w->SwitchedOn());
    QCOMPARE(w->cmdCom->text(), QString("ON"));
    QVERIFY(w->cmdCom->toolTip().contains("Com1"));
    QVERIFY(paneText(w).contains("Com1 lost: "));
    QVERIFY(!w->Port().IsOpen());
    // Its link gone, the name leads to a device of its own (Com1: /dev/ttyS0, where there is
    // one): another board, not taken.
    passUntil(
        w, [] { return false; }, 1200);
    QVERIFY(w->WaitingForBoard());
    QVERIFY(!w->Port().IsOpen());

    // The same name leads to a device again: opened within about a second, as it was set.
    // The board talks at once: its banner waits for the open, which keeps it.
    PtyPair again;
    QVERIFY(again.linkAs(w.folder.ports(), "COM1"));
    QVERIFY(again.send("banner\r\n"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(passUntil(w, [&] { return !w->WaitingForBoard(); }));
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(w->Port().IsOpen());
    QVERIFY(passUntil(w, [&] { return paneText(w).contains("banner"); }));
    QVERIFY(paneText(w).indexOf("Com1 back") < paneText(w).indexOf("banner"));
    RawTermios after;
    QCOMPARE(ReadRawTermios(again.master(), after), 0);
    QCOMPARE(after.cflag, before.cflag);
    QCOMPARE(after.ospeed, before.ospeed);
    QCOMPARE(after.iflag, before.iflag);
    QCOMPARE(w->checkAsc->isChecked(), true);
    QVERIFY(again.send("two\r\n"));
    QVERIFY(passUntil(w, [&] { return paneText(w).contains("two"); }));
    QCOMPARE(boxes.boxes.size(), 0);

    // The log has one line for each change.
    w->StopLogging();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    QCOMPARE(logged.count("Com1 lost: "), 1);
    QCOMPARE(logged.count("Com1 back"), 1);
    QVERIFY(logged.indexOf("one") < logged.indexOf(" lost: ") &&
            logged.indexOf(" back") < logged.lastIndexOf("two"));
}

void TestReopen::withoutTheChoiceTheLossIsABox() {
    WindowOnPort w;
    BoxRecorder boxes;
    QVERIFY(!w->ReopenWhenBack1->isChecked()); // off unless chosen
    pullOut(w);
    QVERIFY(passUntil(w, [&] { return !boxes.boxes.isEmpty(); }));
    QCOMPARE(boxes.boxes[0].title, QString("串口操作错误"));
    QVERIFY(!w->WaitingForBoard());
    QVERIFY(!paneText(w).contains(" lost: "));
}

void TestReopen::offEndsTheWaiting() {
    WindowOnPort w;
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    pullOut(w);
    QVERIFY(passUntil(w, [&] { return w->WaitingForBoard() && !w->Port().IsOpen(); }));
    w->cmdCom->click();
    QVERIFY(!w->WaitingForBoard());
    QVERIFY(!w->SwitchedOn());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    PtyPair again;
    QVERIFY(again.linkAs(w.folder.ports(), "COM1"));
    passUntil(
        w, [] { return false; }, 1500);
    QVERIFY(!w->Port().IsOpen());
    QVERIFY(!paneText(w).contains(" back"));
    QCOMPARE(boxes.boxes.size(), 0);
}

void TestReopen::aFlappingDeviceOpensAtMostOnceASecond() {
    // The device comes and goes ten times a second for three seconds: no box, and at most a
    // reopen a second, each with its line.
    WindowOnPort w;
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    pullOut(w);
    QVERIFY(passUntil(w, [&] { return w->WaitingForBoard() && !w->Port().IsOpen(); }));
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<PtyPair> flapping;
    while (clock.elapsed() < 3000) {
        if (flapping) {
            flapping->closeMaster(); // gone
            flapping.reset();
        } else {
            flapping = std::make_unique<PtyPair>();
            flapping->linkAs(w.folder.ports(), "COM1");
        }
        passUntil(
            w, [] { return false; }, 50);
    }
    const QString pane = paneText(w);
    QVERIFY2(pane.count(" back") <= 4, qPrintable(pane));
    QVERIFY(pane.count(" lost: ") <= pane.count(" back") + 1);
    QCOMPARE(boxes.boxes.size(), 0);
}

void TestReopen::whatCameBeforeTheLossShowsBeforeIt() {
    // The board's last lines are read, and a repeated command meets the line's loss before
    // the window took them: they show, and go to the log, before the loss.
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    w->checkAsc->setChecked(true);
    w->checkSasc->setChecked(true);
    w->edtCmd->setText("AT");
    const QString log = w.folder.path() + "/session.log";
    w->StartLogTo(log);
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += "last words " + QByteArray::number(i) + "\r\n";
    Scenario s;
    s.then("switch on", [&] {
        w->cmdCom->click();
        return w->Port().IsOpen();
    });
    s.then("a command repeats", [&] {
        if (!w->btnSend->isEnabled())
            return false;
        w->StartRepeat("10 ms");
        return w->Repeating();
    });
    s.then("the board's lines are read; it goes away before the window takes them", [&] {
        w.pty.send(lines);
        while (w.pty.waitingAtSlave() > 0 || !w->Port().ReceivedWaiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the reader's last read
        pullOut(w);
        // The repeat's next send comes within its period, and meets the loss.
        return true;
    });
    s.then("the loss is shown", [&] { return w->WaitingForBoard() && !w->Port().IsOpen(); });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
    QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.value(0).text));
    const QString pane = paneText(w);
    const qsizetype lost = pane.indexOf("Com1 lost: ");
    QVERIFY2(lost > pane.indexOf("last words 299\n"), qPrintable(pane.right(300)));
    QVERIFY(pane.indexOf("last words 0\n") >= 0);
    w->StopLogging();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    QVERIFY(logged.indexOf("last words 299") >= 0 &&
            logged.indexOf("last words 299") < logged.indexOf("Com1 lost: "));
}

void TestReopen::onlyTheDeviceOfTheOpenIsTakenAgain() {
    // The board goes, and its COM name now leads elsewhere: its link in ports/ was replaced by
    // an entry that names another device (as the name falls back to /dev/ttyS0 once a link is
    // gone). The reopen waits for what the name led to at the open, not for what it leads to
    // now: that is another board.
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    w->cmdCom->click();
    QVERIFY(w->Port().IsOpen());
    PtyPair other;
    pullOut(w);
    QFile entry(w.folder.ports() + "/COM1");
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write(other.slavePath().toLocal8Bit() + "\n");
    entry.close();
    QVERIFY(passUntil(w, [&] { return w->WaitingForBoard() && !w->Port().IsOpen(); }));
    passUntil(
        w, [] { return false; }, 1500); // past a reopen's interval
    QVERIFY(w->WaitingForBoard());
    QVERIFY(!w->Port().IsOpen());
    QVERIFY(!paneText(w).contains("Com1 back"));
    QCOMPARE(boxes.boxes.size(), 0);
}

QTEST_MAIN(TestReopen)
#include "tst_reopen.moc"
