// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in one process: the real window and receive loop against a pseudo-terminal
// board, from switching on to a restart that restores what was set.
#include "BoxRecorder.h"
#include "Scenario.h"
#include "TermiosSettings.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestEndToEnd : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void sessionWithABoard();
    void bytesWaitWhileABoxIsOpen();
};

namespace {
QString lastLine(TfrmMain& w) {
    QStringList lines = w.mem->toPlainText().split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last();
}
uint32_t baudOf(const PtyPair& pty) {
    RawTermios raw;
    ReadRawTermios(pty.master(), raw);
    return raw.ospeed;
}
} // namespace

void TestEndToEnd::sessionWithABoard() {
    WindowOnPort w(WindowOnPort::SwitchedOff);
    PtyPair& board = w.pty;
    QByteArray heard;
    Scenario s;
    s.then("switch on at 115200", [&] {
        w->cboRate->setCurrentIndex(18);
        w->cmdCom->click();
        return w->portOpen && baudOf(board) == 115200;
    });
    s.then("send from the board", [&] { return board.send("\x01\x02\xAB"); });
    s.then("hex appears", [&] { return lastLine(*w) == "01 02 AB " && w->rxTotal == 3; });
    s.then("text mode after a pause", [&] {
        w->checkAsc->click();
        QTest::qWait(150);
        return board.send("hello");
    });
    s.then("text appears on a new line", [&] { return lastLine(*w) == "hello"; });
    s.then("type and send a hex command with its check byte", [&] {
        if (!w->btnSend->isEnabled())
            return false;
        w->edtCmd->clear();
        QTest::keyClicks(w->edtCmd, "12 ab");
        w->checkEcc->click();
        w->btnSend->click();
        return true;
    });
    s.then("the board hears it", [&] {
        heard += board.receive(1, 10);
        return heard == QByteArray("\x12\xAB\xC6");
    });
    s.then("send a text command without check byte", [&] {
        if (!w->btnSend->isEnabled())
            return false;
        heard.clear();
        w->checkEcc->click();
        w->checkSasc->click();
        w->edtCmd->setText("at+v");
        w->btnSend->click();
        return true;
    });
    s.then("the board hears the text", [&] {
        heard += board.receive(1, 10);
        return heard == "AT+V" && w->txTotal == 7 && w->labelSend->text() == "7";
    });
    s.then("typing a new rate reopens the port", [&] {
        QLineEdit* rate = w->cboRate->lineEdit();
        rate->selectAll();
        QTest::keyClicks(rate, "9600");
        return baudOf(board) == 9600 && w->portOpen && w->cmdCom->text() == "ON";
    });
    s.then("switch off", [&] {
        w->cmdCom->click();
        return !w->port.IsOpen() && w->cmdCom->text() == "OFF";
    });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));

    w.destroy();
    QVERIFY(w.configText().contains("BaudRate=9600\n"));
    w.start();
    QCOMPARE(w->cboRate->currentText(), QString("9600"));
    QVERIFY(!w->portOpen);
    QVERIFY(!w->checkAsc->isChecked()); // display options are not stored
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestEndToEnd::bytesWaitWhileABoxIsOpen() {
    WindowOnPort w(WindowOnPort::SwitchedOff);
    PtyPair& board = w.pty;
    BoxRecorder boxes(300); // the About box stays open for a while
    int32_t countWhileOpen = -1;
    boxes.whileOpen = [&] {
        board.send(QByteArray(600, '\x55'));
        QTimer::singleShot(200, [&] { countWhileOpen = w->rxTotal; });
    };
    Scenario s;
    s.then("switch on", [&] {
        w->cmdCom->click();
        return w->portOpen;
    });
    s.then("open About while the board sends", [&] {
        w->About1->trigger();
        return true;
    });
    s.then("everything appears after the box", [&] { return w->rxTotal == 600; });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
    QCOMPARE(countWhileOpen, 0);
    QCOMPARE(w->mem->toPlainText().count("55 "), 600);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
