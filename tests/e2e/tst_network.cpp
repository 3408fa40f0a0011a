// SPDX-License-Identifier: GPL-3.0-or-later
// Boards behind a serial-to-network server: the real window against Debian's ser2net on
// loopback, in front of a pseudo-terminal board, through "rfc2217://" and "tcp://" entries.
#include "BoxRecorder.h"
#include "DeviceHolders.h"
#include "PtyPair.h"
#include "ScriptedServer.h"
#include "Ser2Net.h"
#include "TelnetCodec.h"
#include "TermiosSettings.h"
#include "TestWindow.h"
#include "UpperCaseLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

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
        seen->cboComN->setCurrentIndex(kCom7);
    }
    // Clicks the toggle and lets the events run until an open it starts has ended:
    // the connection and the server's answers are waited for on a thread of their own.
    void toggle() {
        seen->cmdCom->click();
        waitForOpen();
    }
    // The test's thread (the window's), serving its events, for at most `ms`: longer than the
    // open's own bounds (3 s for the connection, 3 s for the answers), so that a false return
    // is an open that never ended.
    bool waitForOpen(int ms = 8000) {
        QElapsedTimer timer;
        timer.start();
        while (seen->Port().Opening() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return !seen->Port().Opening();
    }
    // Runs the session's passes until `done` holds, for at most `ms`.
    template <typename Done> bool passUntil(Done done, int ms = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            ReceivePass(*seen);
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

// The modem lines of the first UART as the kernel shows them ("RTS|CTS|DTR|DSR|CD"), empty
// where this user may not read them.
// The server has the board's device open: a connection is up. The server lets it go once
// the connection has ended (slowly, on a busy machine).
bool serverHoldsTheBoard(const PtyPair& board) {
    for (const DeviceHolder& holder : DeviceHolders(board.slavePath().toStdString()))
        if (holder.pid != getpid())
            return true;
    return false;
}

QString uartLines() {
    QFile table("/proc/tty/driver/serial");
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.startsWith("0: ") && !line.contains("uart:unknown"))
            return QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1));
    return QString();
}

bool uartHas(const char* line) {
    return uartLines().split('|').contains(QLatin1String(line));
}

// A Com Port server of its own that takes every setting but answers a change of DTR or RTS
// with the opposite state, as a server whose device refused it would. Serves one client at a
// time.
class ContraryServer {
  public:
    ContraryServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), length);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 1);
        thread = std::thread([this] { serve(); });
    }
    ~ContraryServer() {
        shutdown(listener, SHUT_RDWR);
        thread.join();
        close(listener);
    }
    QString address() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(port); }

  private:
    void serve() {
        pollfd waiting{listener, POLLIN, 0};
        while (poll(&waiting, 1, 10000) > 0) {
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            serveClient(client);
        }
    }

    void serveClient(int client) {
        Telnet::Decoder decoder;
        char buffer[1024];
        pollfd p{client, POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            std::string data;
            std::vector<Telnet::Command> commands;
            decoder.Feed(reinterpret_cast<const uint8_t*>(buffer), size_t(n), data, commands);
            std::string reply;
            for (const Telnet::Command& command : commands) {
                if (command.verb == Telnet::kWill)
                    reply += Telnet::Negotiation(Telnet::kDo, command.option);
                if (command.verb != Telnet::kSb || command.payload.size() < 2)
                    continue;
                std::string value = command.payload.substr(1);
                const uint8_t code = uint8_t(command.payload[0]);
                const uint8_t asked = uint8_t(value[0]);
                if (code == Telnet::kSetControl && asked >= Telnet::kDtrOn)
                    value[0] = char(asked == Telnet::kDtrOn    ? Telnet::kDtrOff
                                    : asked == Telnet::kDtrOff ? Telnet::kDtrOn
                                    : asked == Telnet::kRtsOn  ? Telnet::kRtsOff
                                                               : Telnet::kRtsOn);
                reply += Telnet::ComPortCommand(uint8_t(code + Telnet::kServerAnswer), value);
            }
            if (!reply.empty())
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        close(client);
    }

    int listener = -1;
    int port = 0;
    std::thread thread;
};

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
    void aServerThatComesBackIsReopened();
    void aServerThatNeverAnswersIsNotAskedOverAndOver();
    void refusedConnectionFailsTheOpen();
    void aSilentServerHoldsNeitherTheWindowNorOff_data();
    void aSilentServerHoldsNeitherTheWindowNorOff();
    void offAndOnAtOnceFindTheServerFree();
    void secondUserIsRefused();
    void aRefusalJustAfterTheServersRequestsIsShown();
    void serverWithoutComPortOptionFailsTheOpen();
    void entryIsShownButNotProbed();
    void breakIsAnsweredByTheServer();
    void unansweredLineChangeIsShown();
    void linesReachTheServersUart();
    void plainTcpHasNoLines();
    void wrongLineAnswerIsRefused();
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
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    w->btnClear->click();
    // Every byte value from the board, 0xFF included, reaches the pane once.
    const QByteArray table = allBytes() + allBytes();
    QVERIFY(board.send(table));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() >= int(table.size()); }));
    w.passUntil([] { return false; }, 200); // nothing more comes
    QCOMPARE(w->Session().ReceivedCount(), int(table.size()));
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText().remove('\n'), hexPairs(table));
    // And every value to the board, 0xFF as one byte.
    w->edtCmd->setText(hexPairs(allBytes()).trimmed());
    QVERIFY(w.passUntil([&] { return w->btnSend->isEnabled(); }));
    w->btnSend->click();
    QCOMPARE(board.receive(256), allBytes());
    QCOMPARE(board.receive(1, 200), QByteArray());
    QCOMPARE(w->Session().SentCount(), 256);
    QVERIFY(boxes.boxes.isEmpty());
    w.toggle();
    QVERIFY(!w->Port().IsOpen());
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
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    RawTermios line;
    QVERIFY(ReadRawTermios(board.master(), line) == 0);
    QCOMPARE(line.ospeed, 57600u);
    QVERIFY(line.cflag & CSTOPB);
    QVERIFY(line.cflag & PARODD); // a pseudo-terminal keeps the odd flag, not PARENB
    // A change while ON reopens, and the server hears it again.
    w->cboRate->setCurrentIndex(18);
    emit w->cboRate->activated(18);
    QVERIFY(w.waitForOpen());
    QVERIFY(w->Port().IsOpen());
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
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    if (when == "while OFF") {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // Slowed by a sanitizer, the window has shown these bytes after ON one run in three:
        // ser2net then sends the device's bytes after its answer to the open's purge. Open
        // until that order is understood; the plain build runs this row.
        QSKIP("bytes queued in the device before ON can follow the purge's answer when the "
              "client is slow");
#endif
        w.toggle();
        QVERIFY(!w->Port().IsOpen());
        // The server lets the device go once the connection has ended (slowly, on a busy
        // machine); what the board sends after that waits in the line, unread.
        QTRY_VERIFY_WITH_TIMEOUT(!serverHoldsTheBoard(board), 10000);
        QVERIFY(board.send("OLD"));
        QTRY_COMPARE(board.waitingAtSlave(), 3);
        w.toggle();
    } else {
        QVERIFY(board.send("OLD")); // reaches the window's socket; no pass reads it
        QTest::qWait(200);
        if (when == "before OFF") {
            w.toggle();
            w.toggle();
        } else {
            w->cboRate->setCurrentIndex(18);
            emit w->cboRate->activated(18);
            QVERIFY(w.waitForOpen());
        }
    }
    QVERIFY(w->Port().IsOpen());
    w->btnClear->click();
    QVERIFY(board.send("NEW"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() >= 3; }));
    w.passUntil([] { return false; }, 200); // nothing more comes
    QCOMPARE(w->Session().ReceivedCount(), 3);
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText().remove('\n'), hexPairs("NEW"));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestNetwork::serverStoppedIsLikeAnUnplug() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    BoxRecorder boxes;
    // The user switches OFF from behind the box, as with an adapter pulled out.
    boxes.whileOpen = [&] {
        if (w->Port().IsOpen())
            w.toggle();
    };
    QVERIFY(board.send("board text before the end\r\n"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() == 27; }));
    server.stop();
    QVERIFY(w.passUntil([&] { return !boxes.boxes.isEmpty(); }));
    ReceivePass(*w);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("串口操作错误"));
    QCOMPARE(boxes.boxes[0].text, QString("The server closed the connection")); // no reset, no data
    QVERIFY(!w->SwitchedOn());
    QVERIFY(!w->Port().IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestNetwork::aServerThatComesBackIsReopened() {
    // With "Reopen when it comes back": no box, a line when the server ends the connection,
    // and the connection made again once the server is back, at the same settings.
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    w->cboRate->setCurrentIndex(w->cboRate->findText("57600"));
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    server.stop();
    QVERIFY(w.passUntil([&] { return w->WaitingForBoard() && !w->Port().IsOpen(); }));
    QCOMPARE(boxes.boxes.size(), 0);
    QVERIFY(w->SwitchedOn());
    w.passUntil([] { return false; }, 1200); // a server that is away: nothing but waiting
    QVERIFY(w->WaitingForBoard());
    QVERIFY(server.start());
    QVERIFY(w.passUntil([&] { return !w->WaitingForBoard(); }, 8000));
    QVERIFY(w->Port().IsOpen());
    w->Pane().Flush();
    const QString pane = w->mem->toPlainText();
    QCOMPARE(pane.count("Com7 lost: The server closed the connection"), 1);
    QCOMPARE(pane.count("Com7 back"), 1);
    RawTermios line;
    QCOMPARE(ReadRawTermios(board.master(), line), 0);
    QCOMPARE(line.ospeed, 57600u); // the server set the line as the window asked
    QVERIFY(board.send("NEW"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() >= 3; }));
    QCOMPARE(boxes.boxes.size(), 0);
}

void TestNetwork::aServerThatNeverAnswersIsNotAskedOverAndOver() {
    // The server ends the first connection, then takes every new one and answers nothing: a
    // reopen's open waits for its answers (3 s, as at ON), and the next attempt comes only
    // after four times that, so that the attempts hold the window a fifth of the time.
    std::atomic<bool> end{false};
    ScriptedServer server([&](ScriptedConnection& c) {
        if (c.index == 0) {
            if (c.AnswerSwitchOn())
                c.WaitFor(end);
            return;
        }
        c.StaySilent();
    });
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w->ReopenWhenBack1->setChecked(true);
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    end = true;
    QVERIFY(w.passUntil([&] { return w->WaitingForBoard() && !w->Port().IsOpen(); }));
    w.passUntil([] { return false; }, 9000);
    // The first connection, then one look and one attempt: the next is 12 s after it.
    QVERIFY2(server.connections() <= 3, qPrintable(QString::number(server.connections())));
    QVERIFY(server.connections() >= 2); // it was looked for
    QVERIFY(w->WaitingForBoard());
    QCOMPARE(boxes.boxes.size(), 0);
}

void TestNetwork::refusedConnectionFailsTheOpen() {
    WindowOnNetwork w(QStringLiteral("rfc2217://127.0.0.1:%1").arg(Ser2Net::unusedPort()));
    BoxRecorder boxes;
    QElapsedTimer timer;
    timer.start();
    w.toggle();
    QVERIFY(timer.elapsed() < 3500); // the bounded wait
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString::fromLocal8Bit(strerror(ECONNREFUSED)));
    QVERIFY(!w->SwitchedOn());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestNetwork::aSilentServerHoldsNeitherTheWindowNorOff_data() {
    QTest::addColumn<bool>("reads");
    QTest::newRow("a server that takes the connection and answers nothing") << true;
    QTest::newRow("a server that takes the connection and reads nothing") << false;
}

void TestNetwork::aSilentServerHoldsNeitherTheWindowNorOff() {
    // The open waits 3 s for the server's answers, on a thread of its own. The window goes on
    // meanwhile, and OFF gives it up.
    QFETCH(bool, reads);
    std::atomic<int> clientsGone{0};
    const std::atomic<bool> never{false};
    ScriptedServer server(
        [&](ScriptedConnection& c) {
            if (reads)
                c.StaySilent();
            else
                c.WaitFor(never); // until the client goes, reading nothing
            ++clientsGone;
        },
        reads ? 0 : 1024);
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    QElapsedTimer held;
    held.start();
    w->cmdCom->click();
    QVERIFY2(held.elapsed() < 2000, qPrintable(QString::number(held.elapsed())));
    QTRY_COMPARE(server.connections(), 1);
    QVERIFY(w->Port().Opening());
    QCOMPARE(w->cmdCom->text(), QString("ON"));
    held.restart();
    w->cmdCom->click();
    QVERIFY2(held.elapsed() < 1000, qPrintable(QString::number(held.elapsed())));
    QVERIFY(!w->Port().Opening());
    QVERIFY(!w->Port().IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    QTRY_COMPARE(clientsGone.load(), 1); // the connection ends with the open, not 3 s later
    // The open given up says nothing later, not even when its bound has passed.
    QTest::qWait(3500);
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    QVERIFY(!w->SwitchedOn());
    QCOMPARE(server.connections(), 1);
}

void TestNetwork::offAndOnAtOnceFindTheServerFree() {
    // ser2net lets one user in. OFF and ON again while the first open is still under way, or
    // two changes of the rate at once: each open waits for the one before it to let its
    // connection go, and the last one gets the board.
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w->cmdCom->click();
    QTRY_VERIFY(serverHoldsTheBoard(board)); // connected, the options still being agreed
    w->cmdCom->click();
    QVERIFY(!w->Port().Opening());
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    w->cboRate->setCurrentIndex(17);
    emit w->cboRate->activated(17);
    w->cboRate->setCurrentIndex(18);
    emit w->cboRate->activated(18);
    QVERIFY(w.waitForOpen());
    QVERIFY(w->Port().IsOpen());
    RawTermios line;
    QCOMPARE(ReadRawTermios(board.master(), line), 0);
    QCOMPARE(line.ospeed, 115200u);
    QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.value(0).text));
}

void TestNetwork::secondUserIsRefused() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    TComPort second;
    second.SetPortsFolder(w.folder.ports().toStdString());
    QString refusal;
    second.SetFailureHandler([&](const SystemFailure& failure) { refusal = FailureText(failure); });
    QVERIFY(!second.Open(7, 0, 9600, 8, 0, 0));
    QVERIFY(!second.IsOpen());
    QCOMPARE(refusal, QString("Port already in use"));
    QVERIFY(w->Port().IsOpen()); // the first user keeps the board
}

void TestNetwork::aRefusalJustAfterTheServersRequestsIsShown() {
    // As ser2net does to a second user: its own option requests, and a moment later its
    // refusal and the close. Had the client answered in between, the close would find the
    // answer unread and reset the connection, and the refusal might never arrive.
    std::atomic<bool> clientSpokeFirst{false};
    ScriptedServer server([&](ScriptedConnection& c) {
        c.SendRaw(QByteArray::fromStdString(Telnet::Negotiation(Telnet::kWill, 3) +
                                            Telnet::Negotiation(Telnet::kDo, 3) +
                                            Telnet::Negotiation(Telnet::kWill, Telnet::kBinary) +
                                            Telnet::Negotiation(Telnet::kDo, Telnet::kComPort)));
        // The scripted server's own thread; the window never waits on it.
        QThread::msleep(10);
        int unread = 0;
        clientSpokeFirst = ioctl(c.fd, FIONREAD, &unread) != 0 || unread > 0;
        c.SendRaw("Port already in use\r\n");
    });
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w.toggle();
    QVERIFY(!w->Port().IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.contains("Port already in use"), qPrintable(boxes.boxes[0].text));
    QVERIFY(!clientSpokeFirst);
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
    w.toggle();
    QVERIFY(timer.elapsed() < 7000);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.contains("Com Port option"), qPrintable(boxes.boxes[0].text));
    QVERIFY(!w->Port().IsOpen());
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

void TestNetwork::breakIsAnsweredByTheServer() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    QVERIFY(w->SendBreak1->isEnabled());
    // The server answers BREAK ON at once; the window goes on while the break lasts.
    w->SendBreak1->trigger();
    QVERIFY(w->Port().BreakOn());
    QVERIFY(!w->SendBreak1->isEnabled()); // one break at a time
    QTRY_VERIFY(!w->Port().BreakOn());    // BREAK OFF, answered too
    QVERIFY(w->SendBreak1->isEnabled());
    QVERIFY(boxes.boxes.isEmpty());
    // The data goes on as before.
    QVERIFY(board.send("ok"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() == 2; }));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestNetwork::unansweredLineChangeIsShown() {
    // ser2net cannot set the lines of a pseudo-terminal and leaves the change unanswered: the
    // window asks and goes on, the board's data comes meanwhile, and after the bound the
    // failure is shown, the box back as the line is; the port stays ON.
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    w->checkDTR->setChecked(false);
    QVERIFY(board.send("go on"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() == 5; }));
    QVERIFY(boxes.boxes.isEmpty()); // the data came while the answer was awaited
    QVERIFY(w.passUntil([&] { return !boxes.boxes.isEmpty(); }, 10000));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("串口操作错误"));
    QCOMPARE(boxes.boxes[0].text, QString("The server did not answer the DTR line in time"));
    QVERIFY(w->checkDTR->isChecked());
    QVERIFY(w->Port().WantedControlLines().dtr);
    QVERIFY(w->Port().IsOpen());
    QVERIFY(board.send("still"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() == 10; }));
    QCOMPARE(boxes.boxes.size(), 1);
    // Changed twice before any answer: once neither waits (3 s each), the box shows the line
    // as the server last had it, raised by the open, not the state before the last click.
    QElapsedTimer sinceClicks;
    sinceClicks.start();
    w->checkDTR->setChecked(false);
    w->checkDTR->setChecked(true);
    QVERIFY(
        w.passUntil([&] { return boxes.boxes.size() > 1 && sinceClicks.elapsed() > 4000; }, 10000));
    QVERIFY(w->checkDTR->isChecked());
    QVERIFY(w->Port().WantedControlLines().dtr);
    QVERIFY(w->Port().IsOpen());
}

void TestNetwork::linesReachTheServersUart() {
    // The server's own view of the lines: the kernel's table of its UART (root only).
    QFile type("/sys/class/tty/ttyS0/type");
    if (uartLines().isEmpty() || !type.open(QIODevice::ReadOnly) || type.readAll().trimmed() == "0")
        QSKIP("no UART whose lines this user may read (the pseudo-terminal tests cover the rest)");
    Ser2Net server("/dev/ttyS0");
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.rfc2217Address());
    BoxRecorder boxes;
    // Set as the boxes say before the port is ON.
    w->checkDTR->setChecked(false);
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    QVERIFY(!uartHas("DTR"));
    QVERIFY(uartHas("RTS"));
    // Each change is asked of the server, which sets the line when it gets to it.
    w->checkDTR->setChecked(true);
    QTRY_VERIFY(uartHas("DTR"));
    w->chectRTS->setChecked(false);
    QTRY_VERIFY(!uartHas("RTS"));
    QVERIFY(uartHas("DTR"));
    // A reset pulse: down, and up again only once the window's loop ends the pulse.
    w->PulseDTR1->trigger();
    QElapsedTimer down;
    down.start();
    while (uartHas("DTR") && down.elapsed() < 5000)
        QThread::msleep(1);
    QVERIFY(!uartHas("DTR"));
    QTRY_VERIFY(uartHas("DTR"));
    QVERIFY(!uartHas("RTS"));
    w->SendBreak1->trigger();
    QTRY_VERIFY(!w->Port().BreakOn());
    QVERIFY(boxes.boxes.isEmpty());
    w.toggle();
}

void TestNetwork::plainTcpHasNoLines() {
    PtyPair board;
    Ser2Net server(board.slavePath());
    QVERIFY(server.isRunning());
    WindowOnNetwork w(server.tcpAddress());
    BoxRecorder boxes;
    w->menuEnglish->trigger();
    QCOMPARE(w->checkDTR->toolTip(), QString("DTR: a tcp:// port has no control lines"));
    QCOMPARE(w->chectRTS->toolTip(), QString("RTS: a tcp:// port has no control lines"));
    w.toggle();
    QVERIFY(w->Port().IsOpen());
    emit w->menuDTR->aboutToShow();
    QVERIFY(!w->PulseDTR1->isEnabled());
    QVERIFY(!w->PulseRTS1->isEnabled());
    QVERIFY(!w->SendBreak1->isEnabled());
    // The boxes keep their state for other ports; changing one sends nothing.
    w->checkDTR->setChecked(false);
    w->SendBreak1->trigger();
    QVERIFY(!w->Port().BreakOn());
    QVERIFY(board.send("data"));
    QVERIFY(w.passUntil([&] { return w->Session().ReceivedCount() == 4; }));
    w->Pane().Flush();
    QVERIFY(w->mem->toPlainText().endsWith("64 61 74 61 "));
    QVERIFY(boxes.boxes.isEmpty());
    w->menuChinesesimple->trigger();
    QCOMPARE(w->checkDTR->toolTip(), QString("DTR：tcp:// 端口没有控制线"));
}

void TestNetwork::wrongLineAnswerIsRefused() {
    ContraryServer server;
    WindowOnNetwork w(server.address());
    BoxRecorder boxes;
    w.toggle(); // both lines stay as the open raised them: nothing to ask
    QVERIFY(w->Port().IsOpen());
    QVERIFY(boxes.boxes.isEmpty());
    w->checkDTR->setChecked(false);
    QVERIFY(w.passUntil([&] { return !boxes.boxes.isEmpty(); }));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text,
             QString("The server did not take the change of the DTR line asked for"));
    QVERIFY(w->checkDTR->isChecked()); // the box shows the line, which stayed up
    QVERIFY(w->Port().IsOpen());
    // A pulse the server refuses: said once, and the box and the line stay up after it.
    w->PulseDTR1->trigger();
    QVERIFY(w.passUntil([&] { return boxes.boxes.size() == 2 && w->PulseDTR1->isEnabled(); }));
    QCOMPARE(boxes.boxes[1].text, boxes.boxes[0].text);
    QVERIFY(w->checkDTR->isChecked());
    QVERIFY(w->Port().WantedControlLines().dtr);
    // Switching off asks nothing more; asked for again, the same answer fails the switch-on,
    // as a refused line setting does.
    w.toggle();
    QCOMPARE(boxes.boxes.size(), 2);
    w->checkDTR->setChecked(false);
    w.toggle();
    QCOMPARE(boxes.boxes.size(), 3);
    QCOMPARE(boxes.boxes[2].text, boxes.boxes[0].text);
    QVERIFY(!w->Port().IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
