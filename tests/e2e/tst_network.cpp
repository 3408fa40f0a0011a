// SPDX-License-Identifier: GPL-3.0-or-later
// Boards behind a serial-to-network server: the real window against Debian's ser2net on
// loopback, in front of a pseudo-terminal board, through "rfc2217://" and "tcp://" entries.
#include "BoxRecorder.h"
#include "PtyPair.h"
#include "Ser2Net.h"
#include "TermiosSettings.h"
#include "TestWindow.h"
#include "UpperCaseLineEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <termios.h>

namespace {
constexpr int kCom7 = 6; // the entry's index in the port list

// The window with ports/COM7 naming `address`, Com7 chosen.
struct WindowOnNetwork : TestWindow {
    explicit WindowOnNetwork(const QString& address) {
        QDir().mkpath(folder.ports());
        QFile entry(folder.ports() + "/COM7");
        entry.open(QIODevice::WriteOnly);
        entry.write(address.toUtf8() + "\n");
        entry.close();
        window->cboComN->setCurrentIndex(kCom7);
    }
    // Runs passes of the receive loop until `done` holds, for at most `ms`.
    template <typename Done> bool passUntil(Done done, int ms = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            window->ReceivePass();
        }
        return true;
    }
};

QByteArray allBytes() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

QString hexPairs(const QByteArray& bytes) {
    QString text;
    for (char c : bytes)
        text += QStringLiteral("%1 ").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
} // namespace

class TestNetwork : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void bytesBothWays_data();
    void bytesBothWays();
    void lineSettingsReachTheBoard();
    void boardDataBeforeOnNeverShows_data();
    void boardDataBeforeOnNeverShows();
    void serverStoppedIsLikeAnUnplug();
    void refusedConnectionFailsTheOpen();
    void secondUserIsRefused();
    void serverWithoutComPortOptionFailsTheOpen();
    void entryIsShownButNotProbed();
};

void TestNetwork::bytesBothWays_data() {
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("rfc2217://") << true;
    QTest::newRow("tcp://") << false;
}

void TestNetwork::bytesBothWays() {
    QFETCH(bool, rfc2217);
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(rfc2217 ? server.rfc2217Address() : server.tcpAddress());
    BoxRecorder boxes;
    w->cmdCom->click();
    QVERIFY(w->port.IsOpen());
    w->btnClear->click();
    // Every byte value from the board, 0xFF included, reaches the pane once.
    const QByteArray table = allBytes() + allBytes();
    QVERIFY(board.send(table));
    QVERIFY(w.passUntil([&] { return w->rxTotal >= int(table.size()); }));
    w.passUntil([] { return false; }, 200); // nothing more comes
    QCOMPARE(w->rxTotal, int(table.size()));
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText().remove('\n'), hexPairs(table));
    // And every value to the board, 0xFF as one byte.
    w->edtCmd->setText(hexPairs(allBytes()).trimmed());
    QVERIFY(w.passUntil([&] { return w->btnSend->isEnabled(); }));
    w->btnSend->click();
    QCOMPARE(board.receive(256), allBytes());
    QCOMPARE(board.receive(1, 200), QByteArray());
    QCOMPARE(w->txTotal, 256);
    QVERIFY(boxes.boxes.isEmpty());
    w->cmdCom->click();
    QVERIFY(!w->port.IsOpen());
}

void TestNetwork::lineSettingsReachTheBoard() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w->cboRate->setCurrentIndex(17); // 57600
    w->cboStop->setCurrentIndex(2);  // 2 stop bits
    w->cboEven->setCurrentIndex(1);  // odd parity
    w->cmdCom->click();
    QVERIFY(w->port.IsOpen());
    RawTermios line;
    QVERIFY(ReadRawTermios(board.master(), line) == 0);
    QCOMPARE(line.ospeed, 57600u);
    QVERIFY(line.cflag & CSTOPB);
    QVERIFY(line.cflag & PARODD); // a pseudo-terminal keeps the odd flag, not PARENB
    // A change while ON reopens, and the server hears it again.
    w->cboRate->setCurrentIndex(18);
    emit w->cboRate->activated(18);
    QVERIFY(w->port.IsOpen());
    QVERIFY(ReadRawTermios(board.master(), line) == 0);
    QCOMPARE(line.ospeed, 115200u);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestNetwork::boardDataBeforeOnNeverShows_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("sent while ON, unread, then OFF and ON") << "before OFF";
    QTest::newRow("sent while OFF") << "while OFF";
    QTest::newRow("sent while ON, unread, then a reopen") << "before a reopen";
}

void TestNetwork::boardDataBeforeOnNeverShows() {
    QFETCH(QString, when);
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w->cmdCom->click();
    QVERIFY(w->port.IsOpen());
    if (when == "while OFF") {
        w->cmdCom->click();
        QVERIFY(!w->port.IsOpen());
        QVERIFY(board.send("OLD"));
        QTest::qWait(200);
        w->cmdCom->click();
    } else {
        QVERIFY(board.send("OLD")); // reaches the window's socket; no pass reads it
        QTest::qWait(200);
        if (when == "before OFF") {
            w->cmdCom->click();
            w->cmdCom->click();
        } else {
            w->cboRate->setCurrentIndex(18);
            emit w->cboRate->activated(18);
        }
    }
    QVERIFY(w->port.IsOpen());
    w->btnClear->click();
    QVERIFY(board.send("NEW"));
    QVERIFY(w.passUntil([&] { return w->rxTotal >= 3; }));
    w.passUntil([] { return false; }, 200); // nothing more comes
    QCOMPARE(w->rxTotal, 3);
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText().remove('\n'), hexPairs("NEW"));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestNetwork::serverStoppedIsLikeAnUnplug() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    w->cmdCom->click();
    QVERIFY(w->port.IsOpen());
    BoxRecorder boxes;
    // The user switches OFF from behind the box, as with an adapter pulled out.
    boxes.whileOpen = [&] {
        if (w->port.IsOpen())
            w->cmdCom->click();
    };
    QVERIFY(board.send("board text before the end\r\n"));
    QVERIFY(w.passUntil([&] { return w->rxTotal == 27; }));
    server.stop();
    QVERIFY(w.passUntil([&] { return !boxes.boxes.isEmpty(); }));
    w->ReceivePass();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("串口操作错误"));
    QCOMPARE(boxes.boxes[0].text, QString("The server closed the connection")); // no reset, no data
    QVERIFY(!w->portOpen);
    QVERIFY(!w->port.IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestNetwork::refusedConnectionFailsTheOpen() {
    WindowOnNetwork w(QStringLiteral("rfc2217://127.0.0.1:%1").arg(Ser2Net::unusedPort()));
    BoxRecorder boxes;
    QElapsedTimer timer;
    timer.start();
    w->cmdCom->click();
    QVERIFY(timer.elapsed() < 3500); // the bounded wait
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString::fromLocal8Bit(strerror(ECONNREFUSED)));
    QVERIFY(!w->portOpen);
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestNetwork::secondUserIsRefused() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w->cmdCom->click();
    QVERIFY(w->port.IsOpen());
    TComPort second;
    second.SetPortsFolder(w.folder.ports().toStdString());
    QString refusal;
    second.SetFailureHandler([&](const SystemFailure& failure) { refusal = FailureText(failure); });
    QVERIFY(!second.Open(7, 0, 9600, 8, 0, 0));
    QVERIFY(!second.IsOpen());
    QCOMPARE(refusal, QString("Port already in use"));
    QVERIFY(w->port.IsOpen()); // the first user keeps the board
}

void TestNetwork::serverWithoutComPortOptionFailsTheOpen() {
    // A plain TCP server never answers the Com Port option: the open gives up in time.
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    QString raw = server.tcpAddress();
    WindowOnNetwork w(raw.replace("tcp://", "rfc2217://"));
    BoxRecorder boxes;
    QElapsedTimer timer;
    timer.start();
    w->cmdCom->click();
    QVERIFY(timer.elapsed() < 7000);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.contains("Com Port option"), qPrintable(boxes.boxes[0].text));
    QVERIFY(!w->port.IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestNetwork::entryIsShownButNotProbed() {
    const QString address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(Ser2Net::unusedPort());
    WindowOnNetwork w(address);
    w->cboComN->showPopup();
    w->cboComN->hidePopup();
    QCOMPARE(w->cboComN->itemData(kCom7, Qt::ToolTipRole).toString(), address);
    QCOMPARE(w->cboComN->toolTip(), address);
    QVERIFY(!w->cboComN->itemData(kCom7, Qt::FontRole).value<QFont>().bold());
}

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
