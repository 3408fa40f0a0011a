// SPDX-License-Identifier: GPL-3.0-or-later
// The port settings row and its toggle against a pseudo-terminal.
#include "BoxRecorder.h"
#include "ComboText.h"
#include "LocaleCodec.h"
#include "PtyPair.h"
#include "TermiosSettings.h"
#include "WindowOnPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <termios.h>

class TestPortPanel : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void portListsHoldComOneToTwoFiftySix();
    void presentDevicesAreMarkedWhenAListOpens();
    void switchOnMissingDeviceFallsBackToOff();
    void toggleOnAndOff();
    void changeWhileOnReopensWithAllSettings();
    void typingARateReopensOnceItPauses();
    void leavingATypedValueIsNoChange_data();
    void leavingATypedValueIsNoChange();
    void typedStopBitsAndParityAreWhatTheBoxShows();
    void changeWhileOffDoesNothing();
    void textsThatAreNoNumberTakeDefaults();
    void failedReopenTurnsOff();
    void switchOffFromBehindAnErrorBox();
    void aLastingFaultsBoxComesBackOnceAnswered();
    void heldBytesDoNotOutliveTheSession_data();
    void heldBytesDoNotOutliveTheSession();
    void tooltipFollowsTheDeviceLookedUp();

  private:
    static QColor colourOf(QPushButton* button) {
        return button->palette().color(QPalette::ButtonText);
    }
    // As the user picks an entry from the list.
    static void pick(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

void TestPortPanel::portListsHoldComOneToTwoFiftySix() {
    TestWindow w;
    for (QComboBox* box : {w->cboComN, w->cboAvrcom}) {
        QCOMPARE(box->count(), 256);
        QCOMPARE(box->itemText(0), QString("Com1"));
        QCOMPARE(box->itemText(9), QString("Com10"));
        QCOMPARE(box->itemText(255), QString("Com256"));
    }
    // The tooltip names the device behind the entry.
    QCOMPARE(w->cboComN->itemData(0, Qt::ToolTipRole).toString(), QString("/dev/ttyS0"));
    QCOMPARE(w->cboComN->toolTip(), QString("/dev/ttyS0"));
}

void TestPortPanel::presentDevicesAreMarkedWhenAListOpens() {
    WindowOnPort p(WindowOnPort::SwitchedOff); // COM1 is linked after the window started
    auto bold = [](QComboBox* box, int index) {
        return box->itemData(index, Qt::FontRole).value<QFont>().bold();
    };
    for (QComboBox* box : {p->cboComN, p->cboAvrcom}) {
        box->showPopup(); // opening the list looks again
        box->hidePopup();
        QVERIFY(bold(box, 0));
        QCOMPARE(box->itemData(0, Qt::ToolTipRole).toString(), p.pty.slavePath());
        QVERIFY(!bold(box, 199));
        QCOMPARE(box->itemData(199, Qt::ToolTipRole).toString(), QString("(no device)"));
        QVERIFY(!bold(box, 99));
    }
    PtyPair later;
    QVERIFY(later.linkAs(p.folder.ports(), "COM100"));
    p->cboComN->showPopup();
    p->cboComN->hidePopup();
    QVERIFY(bold(p->cboComN, 99));
    QCOMPARE(p->cboComN->itemData(99, Qt::ToolTipRole).toString(), later.slavePath());
    // Gone again: no longer marked the next time the list opens.
    QFile::remove(p.folder.ports() + "/COM100");
    p->cboComN->showPopup();
    p->cboComN->hidePopup();
    QVERIFY(!bold(p->cboComN, 99));
}

void TestPortPanel::switchOnMissingDeviceFallsBackToOff() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    QString captionDuringBox;
    QColor colourDuringBox;
    boxes.whileOpen = [&] {
        captionDuringBox = p->cmdCom->text();
        colourDuringBox = colourOf(p->cmdCom);
    };
    pick(p->cboComN, 199); // Com200: no device behind it
    p->Session().ShowReceived(reinterpret_cast<const uint8_t*>("x"), 1, -1, 1234);
    p->cmdCom->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("串口操作错误"));
    QCOMPARE(boxes.boxes[0].text, QString::fromLocal8Bit(strerror(ENOENT)));
    QVERIFY(boxes.boxes[0].modeless);
    QCOMPARE(captionDuringBox, QString("ON"));
    QCOMPARE(colourDuringBox, QColor(0, 128, 0));
    QCOMPARE(p->cmdCom->text(), QString("OFF"));
    QCOMPARE(colourOf(p->cmdCom), QColor(255, 0, 0));
    QVERIFY(!p->SwitchedOn());
    QCOMPARE(p->Stream().LastReadMs(), uint64_t(0));
}

void TestPortPanel::toggleOnAndOff() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    p->Session().ShowReceived(reinterpret_cast<const uint8_t*>("x"), 1, -1, 1234);
    p->cmdCom->click();
    QVERIFY(p->SwitchedOn());
    QVERIFY(p->Port().IsOpen());
    QCOMPARE(p->cmdCom->text(), QString("ON"));
    QCOMPARE(colourOf(p->cmdCom), QColor(0, 128, 0));
    QCOMPARE(p->Stream().LastReadMs(), uint64_t(0));
    p->Session().ShowReceived(reinterpret_cast<const uint8_t*>("x"), 1, -1, 77);
    p->cmdCom->click();
    QVERIFY(!p->SwitchedOn());
    QVERIFY(!p->Port().IsOpen());
    QCOMPARE(p->cmdCom->text(), QString("OFF"));
    QCOMPARE(p->Stream().LastReadMs(), uint64_t(77));
    // On again while the device stays open elsewhere (here: the test's own end of the line).
    p->cmdCom->click();
    QVERIFY(p->Port().IsOpen());
    QCOMPARE(p->cmdCom->text(), QString("ON"));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestPortPanel::changeWhileOnReopensWithAllSettings() {
    WindowOnPort p;
    QCOMPARE(p.line().ospeed, 9600u);
    p->cboRate->setEditText("57600"); // set from code: no reopen
    QCOMPARE(p.line().ospeed, 9600u);
    pick(p->cboStop, 2);
    QCOMPARE(p.line().ospeed, 57600u); // all five settings are read afresh
    QCOMPARE(p.line().cflag & CSTOPB, uint(CSTOPB));
    pick(p->cboEven, 1);
    QCOMPARE(p.line().cflag & PARODD, uint(PARODD));
    QVERIFY(p->SwitchedOn());
    QCOMPARE(p->cmdCom->text(), QString("ON"));
}

void TestPortPanel::typingARateReopensOnceItPauses() {
    // Typed digit by digit, a rate is one change: the port reopens once, when the typing
    // pauses, with the rate the box shows (a reopen drops what waits: "x" shows whether one
    // came). Typed other settings still act at each keystroke (see below).
    WindowOnPort p;
    p->cboRate->setCurrentIndex(18); // 115200, as shown
    emit p->cboRate->activated(18);  // a pick: at once
    QCOMPARE(p.line().ospeed, 115200u);
    QLineEdit* rate = p->cboRate->lineEdit();
    rate->selectAll();
    QVERIFY(p.pty.send("x"));
    QVERIFY(p.pty.waitForSlave(1));
    QTest::keyClicks(rate, "31250");
    QCOMPARE(p.line().ospeed, 115200u); // nothing yet, nothing in between
    QCOMPARE(p.pty.waitingAtSlave(), 1);
    QTRY_COMPARE(p.line().ospeed, 31250u);
    QCOMPARE(p.pty.waitingAtSlave(), 0);
    QCOMPARE(p->cboRate->currentText(), QString("31250")); // no completion added text
    // A pick before the pause is the change, and a switch ON takes the typed rate: the
    // typing's reopen follows neither ("y" would go with a reopen).
    for (const bool bySwitch : {false, true}) {
        rate->selectAll();
        QTest::keyClicks(rate, "96");
        if (bySwitch) {
            p->cmdCom->click(); // OFF
            p->cmdCom->click(); // ON, at 96
        } else {
            pick(p->cboRate, 18);
        }
        const uint32_t taken = bySwitch ? 96u : 115200u;
        QCOMPARE(p.line().ospeed, taken);
        QVERIFY(p.pty.send("y"));
        QVERIFY(p.pty.waitForSlave(1));
        QTest::qWait(2 * TfrmMain::kRateTypingPauseMs);
        QVERIFY2(p.pty.waitingAtSlave() == 1, bySwitch ? "after a switch" : "after a pick");
        QCOMPARE(p.line().ospeed, taken);
        ReceivePass(*p); // "y" read, for the next round
    }
}

void TestPortPanel::leavingATypedValueIsNoChange_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed"); // matches an entry of the box
    QTest::addColumn<bool>("byEnter");  // else by leaving the field
    QTest::newRow("rate, Enter") << "cboRate"
                                 << "57600" << true;
    QTest::newRow("rate, leaving") << "cboRate"
                                   << "57600" << false;
    QTest::newRow("data bits, Enter") << "cboN"
                                      << "7" << true;
    QTest::newRow("stop bits, leaving") << "cboStop"
                                        << "2" << false;
    QTest::newRow("data bits, leaving") << "cboN"
                                        << "7" << false;
}

void TestPortPanel::leavingATypedValueIsNoChange() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    WindowOnPort p(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    auto* combo = p->findChild<QComboBox*>(box);
    QVERIFY(combo);
    p->cmdCom->click();
    SetComboText(combo, QString()); // an empty text: a keystroke per character follows
    QTest::keyClicks(combo->lineEdit(), typed);
    QVERIFY(p->Port().IsOpen());
    // A reopen purges the input queue: a byte waiting there shows whether one happened.
    QVERIFY(p.pty.send("x"));
    QVERIFY(p.pty.waitForSlave(1));
    if (byEnter) {
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(combo->lineEdit(), &out);
    }
    QCOMPARE(p.pty.waitingAtSlave(), 1);
    QCOMPARE(combo->currentText(), typed);
    // A pick from the list is a change, also of the entry already shown.
    pick(combo, combo->currentIndex());
    QCOMPARE(p.pty.waitingAtSlave(), 0);
    QVERIFY(p->Port().IsOpen());
    QVERIFY(boxes.boxes.isEmpty());
}

void TestPortPanel::typedStopBitsAndParityAreWhatTheBoxShows() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    p->cmdCom->click();
    p->cboStop->lineEdit()->selectAll();
    QTest::keyClicks(p->cboStop->lineEdit(), "2");
    QCOMPARE(p->cboStop->currentIndex(), 2);
    QCOMPARE(p.line().cflag & CSTOPB, uint(CSTOPB));
    p->cboEven->lineEdit()->selectAll();
    QTest::keyClicks(p->cboEven->lineEdit(), "Od");
    // "O" names no parity: the port is not left on with a parity the box does not show.
    QCOMPARE(p->cboEven->currentIndex(), -1);
    QCOMPARE(p->cboEven->currentText(), QString("Od"));
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(!p->Port().IsOpen());
    QTest::keyClicks(p->cboEven->lineEdit(), "d");
    QCOMPARE(p->cboEven->currentIndex(), 1);
    p->cmdCom->click();
    QCOMPARE(p.line().cflag & PARODD, uint(PARODD));
}

void TestPortPanel::changeWhileOffDoesNothing() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    pick(p->cboRate, 18);
    p->cboN->lineEdit()->selectAll();
    QTest::keyClicks(p->cboN->lineEdit(), "7");
    QVERIFY(!p->Port().IsOpen());
    QVERIFY(!p->SwitchedOn());
    p->cmdCom->click();
    QCOMPARE(p.line().ospeed, 115200u);
}

void TestPortPanel::textsThatAreNoNumberTakeDefaults() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    p->cboRate->setEditText("fast");
    p->cboN->setEditText("");
    p->cmdCom->click();
    QVERIFY(p->Port().IsOpen());
    QCOMPARE(p.line().ospeed, 9600u);
}

void TestPortPanel::failedReopenTurnsOff() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    p->cmdCom->click();
    SetComboText(p->cboStop, "1.5"); // 1.5 stop bits with 8 data bits: refused
    QCOMPARE(p->cboStop->currentIndex(), 1);
    pick(p->cboStop, 1);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(!p->SwitchedOn());
    QVERIFY(!p->Port().IsOpen());
    QTest::keyClicks(p->cboRate->lineEdit(), "0"); // further changes do nothing
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(!p->Port().IsOpen());
}

void TestPortPanel::aLastingFaultsBoxComesBackOnceAnswered() {
    WindowOnPort p;
    BoxRecorder boxes;   // answers each box at once, as the user's OK
    p->Session().Run();  // passes by themselves from here on, as the program runs them
    p.pty.closeMaster(); // the board's end goes away: every read fails from now on
    QTRY_VERIFY_WITH_TIMEOUT(boxes.boxes.size() >= 2, 5000);
    QCOMPARE(boxes.boxes[1].text, boxes.boxes[0].text);
    QVERIFY(p->SwitchedOn() && p->Port().IsOpen()); // OFF is the user's
    p->cmdCom->click();
    const qsizetype shown = boxes.boxes.size();
    QTest::qWait(int(2 * PortSession::kFaultLookMs)); // no look at a port switched off
    QCOMPARE(boxes.boxes.size(), shown);
}

void TestPortPanel::switchOffFromBehindAnErrorBox() {
    WindowOnPort p;
    BoxRecorder boxes;
    // The user clicks the toggle while the error box is still open.
    boxes.whileOpen = [&] {
        if (p->Port().IsOpen())
            p->cmdCom->click();
    };
    p.pty.closeMaster(); // the device goes away: every poll of it fails
    ReceivePass(*p);
    ReceivePass(*p);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(boxes.boxes[0].modeless);
    QVERIFY(!p->SwitchedOn());
    QVERIFY(!p->Port().IsOpen());
    QCOMPARE(p->cmdCom->text(), QString("OFF"));
}

void TestPortPanel::heldBytesDoNotOutliveTheSession_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OFF and ON") << "toggle";
    QTest::newRow("reopened by a setting") << "setting";
}

void TestPortPanel::heldBytesDoNotOutliveTheSession() {
    QFETCH(QString, how);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    WindowOnPort p;
    p->btnClear->click();
    p->checkAsc->setChecked(true);
    QVERIFY(p.pty.send("a\xE4\xB8")); // the start of a character, whose rest never comes
    QVERIFY(p.pty.waitForSlave(3));
    ReceivePass(*p);
    if (how == "toggle") {
        p->cmdCom->click();
        p->cmdCom->click();
    } else {
        p->cboRate->setCurrentIndex(18);
        emit p->cboRate->activated(18);
    }
    QVERIFY(p->Port().IsOpen());
    QVERIFY(p.pty.send("b"));
    QVERIFY(p.pty.waitForSlave(1));
    ReceivePass(*p);
    p->Pane().Flush();
    LocaleCodec::SetCharsetForTesting({});
    QCOMPARE(p->mem->toPlainText(), QString("a\nb")); // a new session starts a new line
    QCOMPARE(p->Session().ReceivedCount(), 4);
}

void TestPortPanel::tooltipFollowsTheDeviceLookedUp() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    pick(p->cboComN, 2); // Com3, nothing linked yet
    QCOMPARE(p->cboComN->toolTip(), QString("/dev/ttyS2"));
    PtyPair board;
    QVERIFY(board.linkAs(p.folder.ports(), "COM3")); // a board starts
    p->cboComN->showPopup();
    p->cboComN->hidePopup();
    QCOMPARE(p->cboComN->toolTip(), board.slavePath());
    QFile::remove(p.folder.ports() + "/COM3"); // and stops
    p->cboAvrcom->showPopup();                 // either list looks for both
    p->cboAvrcom->hidePopup();
    QCOMPARE(p->cboComN->toolTip(), QString("/dev/ttyS2"));
}

QTEST_MAIN(TestPortPanel)
#include "tst_portpanel.moc"
