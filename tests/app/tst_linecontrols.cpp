// SPDX-License-Identifier: GPL-3.0-or-later
// The DTR and RTS boxes, their pulses and the break in the real window against a
// pseudo-terminal, whose missing modem lines the recorder under the port layer stands in for;
// and the holder of a busy port named in the error box.
#include "BoxRecorder.h"
#include "ComboText.h"
#include "LineRecorder.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <cstring>

namespace {
using Call = LineRecorder::Call;

// The menu key on a focused control, as a keyboard user opens its context menu.
void pressMenuKey(QWidget* control) {
    control->setFocus();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2));
    QApplication::sendEvent(control, &key);
}
} // namespace

class TestLineControls : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void boxesDriveTheLines();
    void pulseLeavesTheWindowFree();
    void breakLeavesTheWindowFree();
    void switchingOffEndsAPulseAndABreak();
    void itemsAreGreyedWhereTheyCannotAct();
    void captionsInBothLanguages();
    void busyPortNamesItsHolder();
};

void TestLineControls::boxesDriveTheLines() {
    LineRecorder recorder;
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    QVERIFY(w->checkDTR->isChecked() && w->chectRTS->isChecked());
    // While OFF a box only says how the next switch-on sets its line.
    w->checkDTR->setChecked(false);
    QVERIFY(recorder.calls.isEmpty());
    w->cmdCom->click();
    QVERIFY(w->Port().IsOpen());
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCMBIC, TIOCM_DTR}}));
    // While ON, at once.
    w->checkDTR->setChecked(true);
    w->chectRTS->setChecked(false);
    QCOMPARE(recorder.calls,
             (QList<Call>{{TIOCMBIC, TIOCM_DTR}, {TIOCMBIS, TIOCM_DTR}, {TIOCMBIC, TIOCM_RTS}}));
    QVERIFY(recorder.dtr() && !recorder.rts());
    // A reopen on a changed setting starts again from the open's raised lines.
    recorder.calls.clear();
    LineRecorder::lines = TIOCM_DTR | TIOCM_RTS;
    SetComboText(w->cboRate, "19200");
    emit w->cboRate->activated(w->cboRate->currentIndex());
    QVERIFY(w->Port().IsOpen());
    QCOMPARE(w.line().ospeed, 19200u);
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCMBIC, TIOCM_RTS}}));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestLineControls::pulseLeavesTheWindowFree() {
    LineRecorder recorder;
    WindowOnPort w;
    BoxRecorder boxes;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    pressMenuKey(w->checkDTR);
    QTRY_VERIFY(w->menuDTR->isVisible());
    QVERIFY(w->PulseDTR1->isEnabled());
    w->menuDTR->hide();
    w->PulseDTR1->trigger();
    // Down at once, and the handler has returned: the timer brings it back.
    QVERIFY(!recorder.dtr());
    QVERIFY(recorder.rts());
    QVERIFY(w->Session().Pulsing());
    QVERIFY(!w->PulseDTR1->isEnabled() && !w->PulseRTS1->isEnabled());
    // The session's passes go on meanwhile.
    QVERIFY(w.pty.send("abc"));
    QVERIFY(w.pty.waitForSlave(3));
    ReceivePass(*w);
    QCOMPARE(w->Session().ReceivedCount(), 3);
    QTRY_VERIFY(recorder.dtr());
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCMBIC, TIOCM_DTR}, {TIOCMBIS, TIOCM_DTR}}));
    QVERIFY(w->checkDTR->isChecked());
    // RTS the same way, from its own box's menu.
    recorder.calls.clear();
    w->PulseRTS1->trigger();
    QVERIFY(!recorder.rts());
    QTRY_VERIFY(recorder.rts());
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCMBIC, TIOCM_RTS}, {TIOCMBIS, TIOCM_RTS}}));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestLineControls::breakLeavesTheWindowFree() {
    LineRecorder recorder;
    WindowOnPort w;
    BoxRecorder boxes;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    pressMenuKey(w->cmdCom);
    QTRY_VERIFY(w->menuCom->isVisible());
    w->menuCom->hide();
    w->SendBreak1->trigger();
    QVERIFY(recorder.breakOn);
    QVERIFY(w->Session().Breaking());
    QVERIFY(!w->SendBreak1->isEnabled());
    QVERIFY(w.pty.send("x"));
    QVERIFY(w.pty.waitForSlave(1));
    ReceivePass(*w);
    QCOMPARE(w->Session().ReceivedCount(), 1);
    QTRY_VERIFY(!recorder.breakOn);
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCSBRK, 0}, {TIOCCBRK, 0}}));
    QVERIFY(w->SendBreak1->isEnabled());
    QVERIFY(recorder.dtr() && recorder.rts()); // the lines are left alone
    QVERIFY(boxes.boxes.isEmpty());
}

void TestLineControls::switchingOffEndsAPulseAndABreak() {
    LineRecorder recorder;
    WindowOnPort w;
    w->PulseDTR1->trigger();
    w->SendBreak1->trigger();
    QVERIFY(!recorder.dtr() && recorder.breakOn);
    w->cmdCom->click(); // OFF
    QVERIFY(!w->Port().IsOpen());
    QVERIFY(!recorder.breakOn); // ended before the close
    QVERIFY(!w->Session().Pulsing() && !w->Session().Breaking());
    // The next switch-on sets the lines as the boxes say: DTR stays as the open raised it.
    recorder.calls.clear();
    LineRecorder::lines = TIOCM_DTR | TIOCM_RTS;
    w->cmdCom->click();
    QVERIFY(w->Port().IsOpen());
    QVERIFY(recorder.calls.isEmpty());
    QCOMPARE(w->Port().WantedControlLines(), (ControlLines{true, true}));
}

void TestLineControls::itemsAreGreyedWhereTheyCannotAct() {
    LineRecorder recorder;
    WindowOnPort w(WindowOnPort::SwitchedOff);
    emit w->menuDTR->aboutToShow();
    for (QAction* item : {w->PulseDTR1, w->PulseRTS1, w->SendBreak1})
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName())); // OFF
    w->PulseDTR1->trigger(); // a shortcut cannot get round it
    w->SendBreak1->trigger();
    QVERIFY(recorder.calls.isEmpty());
    w->cmdCom->click();
    for (QAction* item : {w->PulseDTR1, w->PulseRTS1, w->SendBreak1})
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    // A cleared box has no pulse: its line is down already.
    w->chectRTS->setChecked(false);
    QVERIFY(!w->PulseRTS1->isEnabled());
    QVERIFY(w->PulseDTR1->isEnabled());
    recorder.calls.clear();
    w->PulseRTS1->trigger();
    QVERIFY(recorder.calls.isEmpty());
}

void TestLineControls::captionsInBothLanguages() {
    TestWindow w;
    w->menuEnglish->trigger();
    QCOMPARE(w->PulseDTR1->text(), QString("Pulse for 100 ms"));
    QCOMPARE(w->PulseRTS1->text(), QString("Pulse for 100 ms"));
    QCOMPARE(w->SendBreak1->text(), QString("Send break"));
    QCOMPARE(w->checkDTR->toolTip(),
             QString("DTR is raised while the port is ON when ticked (context menu: Pulse for "
                     "100 ms)"));
    QCOMPARE(w->chectRTS->accessibleDescription(), w->chectRTS->toolTip());
    QCOMPARE(w->cmdCom->accessibleDescription(),
             QString("Switches the port on or off; its context menu sends a break"));
    w->menuChinesesimple->trigger();
    QCOMPARE(w->PulseDTR1->text(), QString("脉冲 100 毫秒"));
    QCOMPARE(w->SendBreak1->text(), QString("发送中断信号"));
    QCOMPARE(w->checkDTR->toolTip(),
             QString("勾选时，串口打开期间 DTR 为高电平（右键菜单：脉冲 100 毫秒）"));
    // The boxes' own captions stay as they are in both languages.
    QCOMPARE(w->checkDTR->text(), QString("DTR"));
    QCOMPARE(w->chectRTS->text(), QString("RTS"));
}

void TestLineControls::busyPortNamesItsHolder() {
    if (QStandardPaths::findExecutable("flock").isEmpty())
        QSKIP("util-linux's flock is not installed");
    WindowOnPort w(WindowOnPort::SwitchedOff);
    // Another program holds the board's device, locked.
    QProcess holder;
    holder.start("/bin/sh",
                 {"-c", "exec 9<>\"$0\" && flock --exclusive 9 && echo locked && exec sleep 60",
                  w.pty.slavePath()});
    QVERIFY(holder.waitForStarted());
    // Clicked before the holder has its lock, the window would open the device itself, and
    // its exclusive flag would keep a normal user's holder from ever opening it.
    QVERIFY(holder.waitForReadyRead(5000));
    const QString busy = QString::fromLocal8Bit(strerror(EBUSY));
    const QString named = QString("sleep (process %1)").arg(holder.processId());
    QList<RecordedBox> seen;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            BoxRecorder boxes;
            w->cmdCom->click();
            seen = boxes.boxes;
            return !seen.isEmpty() && seen[0].text.contains(named);
        }(),
        5000);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QString("串口操作错误"));
    QVERIFY2(seen[0].text.startsWith(busy + " - in use by "), qPrintable(seen[0].text));
    QVERIFY(!w->SwitchedOn());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    holder.kill();
    holder.waitForFinished();
}

QTEST_MAIN(TestLineControls)
#include "tst_linecontrols.moc"
