// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in one process: the real window and receive loop against a pseudo-terminal
// board, from switching on to a restart that restores what was set.
#include "BoxRecorder.h"
#include "ModalBoxes.h"
#include "ReceiveMemo.h"
#include "Scenario.h"
#include "TermiosSettings.h"
#include "UartFeed.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class TestEndToEnd : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void sessionWithABoard();
    void nothingIsLostWhileTheWindowIsHeld_data();
    void nothingIsLostWhileTheWindowIsHeld();
    void linePauseGoesByReadTime();
    void logsKeepEveryByteWhileThePaneChanges();
    void everythingReadComesBeforeWhatFollows_data();
    void everythingReadComesBeforeWhatFollows();
};

namespace {
QString lastLine(WindowUnderTest& w) {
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
        return w->SwitchedOn() && baudOf(board) == 115200;
    });
    s.then("send from the board", [&] { return board.send("\x01\x02\xAB"); });
    s.then("hex appears",
           [&] { return lastLine(*w) == "01 02 AB " && w->Session().ReceivedCount() == 3; });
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
        return heard == "AT+V" && w->Session().SentCount() == 7 && w->labelSend->text() == "7";
    });
    s.then("type a new rate", [&] {
        QLineEdit* rate = w->cboRate->lineEdit();
        rate->selectAll();
        QTest::keyClicks(rate, "9600");
        return true;
    });
    s.then("the port reopens once the typing pauses",
           [&] { return baudOf(board) == 9600 && w->SwitchedOn() && w->cmdCom->text() == "ON"; });
    s.then("switch off", [&] {
        w->cmdCom->click();
        return !w->Port().IsOpen() && w->cmdCom->text() == "OFF";
    });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));

    w.destroy();
    QVERIFY(w.configText().contains("BaudRate=9600\n"));
    w.start();
    QCOMPARE(w->cboRate->currentText(), QString("9600"));
    QVERIFY(!w->SwitchedOn());
    QVERIFY(w->checkAsc->isChecked()); // the view is kept, as it was left
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestEndToEnd::nothingIsLostWhileTheWindowIsHeld_data() {
    QTest::addColumn<bool>("stopWindow");
    // The About box no longer holds the window: the pane goes on showing while it is open.
    QTest::newRow("About box open") << false;
    // A desktop that stalls, or any long handler: the window's thread does nothing for a while.
    QTest::newRow("window's thread stopped") << true;
}

void TestEndToEnd::nothingIsLostWhileTheWindowIsHeld() {
    // A board sends four times what the line's queue holds, dropping what the queue refuses:
    // the port's reader takes every byte, and the window shows all of them.
    QFETCH(bool, stopWindow);
    WindowOnPort w(WindowOnPort::SwitchedOff);
    const QString rawLog = w.folder.path() + "/held.bin";
    ModalBoxes::SetFileChooserForTesting([&](const QString&, const QString&) { return rawLog; });
    w->menuStartLog->trigger();
    ModalBoxes::SetFileChooserForTesting({});
    BoxRecorder boxes(60 * 60 * 1000); // answered by the test
    std::unique_ptr<UartFeed> feed;
    QByteArray stream(256 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = char(i % 251);
    auto startFeed = [&] { feed = std::make_unique<UartFeed>(w.pty.master(), stream, 400 * 1024); };
    auto boxOpen = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(top) && top->isVisible())
                return true;
        return false;
    };
    int32_t countAfterStop = -1;
    Scenario s;
    s.then("switch on", [&] {
        w->btnClear->click();
        w->cmdCom->click();
        return w->SwitchedOn();
    });
    if (stopWindow) {
        s.then("the window's thread stops while the board sends", [&] {
            startFeed();
            while (!feed->done())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            countAfterStop = w->Session().ReceivedCount();
            return true;
        });
    } else {
        s.then("open About while the board sends", [&] {
            w->About1->trigger();
            startFeed();
            return boxOpen();
        });
    }
    s.then("everything appears",
           [&] { return feed && feed->done() && w->Session().ReceivedCount() == feed->taken(); });
    s.then("the box is still open, and then answered", [&] {
        if (stopWindow)
            return !boxOpen();
        ModalBoxes::CloseOpenBoxes();
        return true;
    });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
    if (stopWindow)
        QCOMPARE(countAfterStop, 0); // shown afterwards: the window was held, not the reading
    QCOMPARE(boxes.boxes.size(), stopWindow ? 0 : 1);
    QCOMPARE(feed->lost(), 0);
    QCOMPARE(feed->taken(), stream.size());
    const QString shown = w->mem->toPlainText().remove('\n');
    QCOMPARE(shown, QString::fromLatin1(stream.toHex(' ').toUpper() + ' '));
    // The raw log has every byte too, in order.
    w->menuStopLog->trigger();
    QFile log(rawLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), stream);
}

void TestEndToEnd::linePauseGoesByReadTime() {
    // Two bytes 400 ms apart while the window's thread is held are two lines, with their own
    // arrival times: what counts is when a byte was read, not when the window got to it.
    WindowOnPort w(WindowOnPort::SwitchedOff);
    Scenario s;
    s.then("switch on, arrival times shown", [&] {
        w->btnClear->click();
        w->cmdCom->click();
        w->menuArrivalTimes->trigger();
        return w->SwitchedOn();
    });
    s.then("the window's thread stops while the board sends", [&] {
        w.pty.send("\x11");
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            w.pty.send("\x22");
        });
        later.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return w->Session().ReceivedCount() == 0;
    });
    s.then("both bytes shown", [&] { return w->Session().ReceivedCount() == 2; });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
    w->Pane().Flush();
    const QStringList lines = w->mem->toPlainText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith("11 ") && lines[1].endsWith("22 "), qPrintable(lines.join('|')));
    // "hh:mm:ss.zzz ": the second line's time is about 400 ms after the first's.
    const QTime first = QTime::fromString(lines[0].left(12), "hh:mm:ss.zzz");
    const QTime second = QTime::fromString(lines[1].left(12), "hh:mm:ss.zzz");
    QVERIFY2(first.isValid() && second.isValid(), qPrintable(lines.join('|')));
    QVERIFY2(first.msecsTo(second) >= 300, qPrintable(lines.join('|')));
}

void TestEndToEnd::logsKeepEveryByteWhileThePaneChanges() {
    // Two windows' worth: a raw log of a binary stream and a text log of text lines, both at
    // 921600 baud (92,160 bytes a second) for two seconds, the pane cleared and its view
    // switched while the bytes come.
    for (const bool textLog : {false, true}) {
        WindowOnPort w(WindowOnPort::SwitchedOff);
        const QString path = w.folder.path() + (textLog ? "/session.log" : "/session.bin");
        ModalBoxes::SetFileChooserForTesting(
            [path](const QString&, const QString&) { return path; });
        QByteArray pattern;
        for (int i = 0; pattern.size() < 184320; ++i) {
            if (textLog)
                pattern += QByteArray::number(i) + " 中文 line\r\n";
            else
                pattern += char((i * 7 + i / 256) & 0xFF); // every byte value, in every order
        }
        // The board writes from a thread of its own, as a board does, at its own pace: the
        // window's loop is never held by it.
        std::atomic<bool> streaming{false}, stopped{false};
        std::thread board([&] {
            while (!streaming)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (qsizetype fed = 0; fed < pattern.size() && !stopped; fed += 922) {
                w.pty.send(pattern.mid(fed, 922));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const auto reached = [&](int percent) {
            return w->Session().ReceivedCount() >= pattern.size() * percent / 100;
        };
        Scenario s;
        s.then("start logging and switch on at 921600", [&] {
            w->menuStartLog->trigger();
            w->cboRate->setCurrentText("921600");
            w->cmdCom->click();
            w->checkAsc->setChecked(textLog);
            streaming = w->SwitchedOn() && (textLog ? w->TextLogging() : w->RawLogging());
            return bool(streaming);
        });
        // While the bytes come: the view switched and back, the pane cleared twice.
        for (const int percent : {15, 30, 40, 60}) {
            s.then(
                QStringLiteral("at %1 %").arg(percent),
                [&, percent] {
                    if (!reached(percent))
                        return false;
                    if (percent == 15 || percent == 30)
                        w->checkAsc->click();
                    else
                        w->btnClear->click();
                    return true;
                },
                30000);
        }
        s.then(
            "everything arrived", [&] { return w->Session().ReceivedCount() == pattern.size(); },
            30000);
        s.then("stop logging", [&] {
            w->menuStopLog->trigger();
            return !w->TextLogging() && !w->RawLogging();
        });
        s.run(*w);
        // A step that failed leaves the board mid-stream: the port closes, so no write waits.
        stopped = streaming = true;
        if (w->SwitchedOn())
            w->cmdCom->click();
        board.join();
        ModalBoxes::SetFileChooserForTesting({});
        QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray logged = file.readAll();
        if (!textLog) {
            QCOMPARE(logged.size(), pattern.size());
            QVERIFY(logged == pattern); // byte for byte
            continue;
        }
        // The text log: each received line led by its time, the times in order, and the pane's
        // last lines the log's last lines.
        QStringList received;
        QString previousTime;
        for (const QString& line : QString::fromUtf8(logged).split('\n', Qt::SkipEmptyParts)) {
            const QString time = line.left(23);
            QVERIFY2(time >= previousTime, qPrintable(line));
            previousTime = time;
            if (line.mid(23, 4) == " RX ")
                received << line.mid(27);
        }
        w->Pane().Flush();
        QStringList pane =
            w->mem->TextBetween(0, w->mem->CharacterCount()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(pane.size() > 10);
        pane = pane.mid(1); // the first may have begun before the last clear
        QCOMPARE(received.mid(received.size() - pane.size()), pane);
    }
}

void TestEndToEnd::everythingReadComesBeforeWhatFollows_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("logLine"); // the log line the action writes, after the time
    QTest::newRow("OFF") << "off"
                         << "OFF Com1";
    QTest::newRow("a baud change while ON") << "baud"
                                            << "ON Com1";
    QTest::newRow("a command sent") << "send"
                                    << "TX 41 54";
    QTest::newRow("stop logging") << "stop" << QString();
    QTest::newRow("the window closes") << "close"
                                       << "OFF Com1";
}

void TestEndToEnd::everythingReadComesBeforeWhatFollows() {
    // The board's lines are read while the window's thread is busy, and the user acts before
    // the window took them: the pane, the counter and the text log have every line, and the
    // log has them before the action's own line.
    QFETCH(QString, action);
    QFETCH(QString, logLine);
    auto w = std::make_unique<WindowOnPort>(WindowOnPort::SwitchedOff);
    const QString path = w->folder.path() + "/session.log";
    ModalBoxes::SetFileChooserForTesting([path](const QString&, const QString&) { return path; });
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    WindowUnderTest& window = **w;
    Scenario s;
    s.then("log and switch on", [&] {
        window.menuStartLog->trigger();
        window.checkAsc->setChecked(true);
        window.checkSasc->setChecked(true);
        window.edtCmd->setText("AT");
        window.cmdCom->click();
        return window.SwitchedOn() && window.TextLogging();
    });
    s.then("the board's lines are read, and the action comes before the window takes them", [&] {
        w->pty.send(lines);
        while (w->pty.waitingAtSlave() > 0 || window.Port().ReceivedWaiting() == false)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the reader's last read
        if (action == "off")
            window.cmdCom->click();
        else if (action == "baud") {
            window.cboRate->setCurrentIndex(window.cboRate->currentIndex() + 1);
            emit window.cboRate->activated(window.cboRate->currentIndex());
        } else if (action == "send")
            window.btnSend->click();
        else if (action == "stop")
            window.menuStopLog->trigger();
        else
            window.close();
        return true;
    });
    s.then("the log ends", [&] {
        if (window.TextLogging())
            window.menuStopLog->trigger();
        return !window.TextLogging();
    });
    s.run(window);
    ModalBoxes::SetFileChooserForTesting({});
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
    QCOMPARE(window.Session().ReceivedCount(), int32_t(lines.size()));
    window.Pane().Flush();
    const QString pane = window.mem->TextBetween(0, window.mem->CharacterCount());
    QVERIFY2(pane.contains("line 0\nline 1\n") && pane.contains("line 399\n"),
             qPrintable(pane.right(200)));
    w->destroy(); // the close writes what is left
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList logged = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList received;
    int actionAt = -1;
    for (int i = 0; i < logged.size(); ++i) {
        const QString text = logged[i].mid(24);
        if (text.startsWith("RX "))
            received << text.mid(3);
        else if (actionAt < 0 && !received.isEmpty() && !logLine.isEmpty() &&
                 text.startsWith(logLine))
            actionAt = i;
    }
    QCOMPARE(received.size(), 400);
    QCOMPARE(received.last(), QString("line 399"));
    if (!logLine.isEmpty())
        QVERIFY2(actionAt > received.size(), qPrintable(logged.join('\n').right(300)));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
