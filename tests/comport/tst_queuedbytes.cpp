// SPDX-License-Identifier: GPL-3.0-or-later
// What OFF, a reopen and closing do to bytes still queued both ways, on a device (a
// pseudo-terminal board) and on a network port (a server of the test's own): nothing the board
// sent before shows after the next ON, and nothing kept for sending reaches the board after.
#include "FakeClock.h"
#include "LinkedPort.h"
#include "NetworkLinkedPort.h"
#include "ScriptedServer.h"

#include <QTest>
#include <memory>

namespace {
// A board behind either kind of port: it sends, stops reading, and reads again when asked.
class Board {
  public:
    virtual ~Board() = default;
    virtual bool open(TComPort& port) = 0;
    // Sends data while the port is ON but nobody reads it yet.
    virtual void sendBeforeAction() = 0;
    // Sends data after the next ON.
    virtual void sendAfter() = 0;
    // Reads again: the command bytes that reached the board during the first session and
    // the second.
    virtual QByteArray readFirstSession() = 0;
    virtual QByteArray readSecondSession() = 0;
    virtual QString portsFolder() const = 0;
};

class DeviceBoard final : public Board {
  public:
    DeviceBoard() { pty.linkAs(folder.ports(), QStringLiteral("COM1")); }
    bool open(TComPort& port) override { return port.Open(1, 0, 115200, 8, 0, 0); }
    void sendBeforeAction() override { pty.send("OLD"); }
    void sendAfter() override { pty.send("NEW"); }
    QByteArray readFirstSession() override {
        if (first.isNull())
            first = pty.receive(1 << 20, 300);
        return first;
    }
    QByteArray readSecondSession() override {
        readFirstSession();
        return pty.receive(1 << 20, 300);
    }
    QString portsFolder() const override { return folder.ports(); }

  private:
    TestFolder folder;
    PtyPair pty;
    QByteArray first;
};

class NetworkBoard final : public Board {
  public:
    NetworkBoard()
        : server(
              [this](ScriptedConnection& c) {
                  if (c.index == 0) {
                      // Reads nothing until the client lets the connection go, then all
                      // that had reached the server.
                      if (!c.AnswerSwitchOn() || !c.SendData("OLD"))
                          return;
                      c.WaitFor(server.release);
                      firstSession = c.ReadData();
                      firstDone = true;
                  } else {
                      if (!c.AnswerSwitchOn(true, {}, {}) || !c.WaitFor(sayNew))
                          return;
                      c.SendData("NEW");
                      secondSession = c.ReadData(300);
                      secondDone = true;
                  }
              },
              4096),
          entry(server.rfc2217Address()) {}
    bool open(TComPort& port) override { return port.Open(7, 0, 115200, 8, 0, 0); }
    void sendBeforeAction() override { QTest::qWait(200); } // "OLD" follows the switch-on
    void sendAfter() override { sayNew = true; }
    QByteArray readFirstSession() override {
        for (int waited = 0; !firstDone && waited < 5000; waited += 10)
            QTest::qWait(10);
        return firstSession;
    }
    QByteArray readSecondSession() override {
        for (int waited = 0; !secondDone && waited < 5000; waited += 10)
            QTest::qWait(10);
        return secondSession;
    }
    QString portsFolder() const override { return entry.folder.ports(); }

  private:
    std::atomic<bool> sayNew{false}, firstDone{false}, secondDone{false};
    QByteArray firstSession, secondSession;
    ScriptedServer server;
    NetworkLinkedPort entry; // only for its ports/ entry

  public:
    ~NetworkBoard() override {
        server.release = true;
        sayNew = true;
    }
};
} // namespace

class TestQueuedBytes : public QObject {
    Q_OBJECT
  private slots:
    void queuedBytesAtOffReopenAndClose_data();
    void queuedBytesAtOffReopenAndClose();
};

void TestQueuedBytes::queuedBytesAtOffReopenAndClose_data() {
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("action");
    for (const bool network : {false, true})
        for (const char* action : {"OFF", "reopen", "close"})
            QTest::addRow("%s, %s", network ? "network" : "device", action)
                << network << QString(action);
}

void TestQueuedBytes::queuedBytesAtOffReopenAndClose() {
    QFETCH(bool, network);
    QFETCH(QString, action);
    std::unique_ptr<Board> board;
    if (network)
        board = std::make_unique<NetworkBoard>();
    else
        board = std::make_unique<DeviceBoard>();
    FakeClock clock;
    QList<SystemFailure> failures;
    auto makePort = [&] {
        auto port = std::make_unique<TComPort>();
        port->SetPortsFolder(board->portsFolder().toStdString());
        port->SetFailureHandler([&](const SystemFailure& f) { failures.append(f); });
        return port;
    };
    std::unique_ptr<TComPort> port = makePort();
    QVERIFY(board->open(*port));
    board->sendBeforeAction();
    // The board reads nothing: most of a full command stays with the port.
    QByteArray command(65537, Qt::Uninitialized);
    for (int i = 0; i < command.size(); ++i)
        command[i] = char('A' + i % 26);
    QVERIFY(port->Write(reinterpret_cast<const uint8_t*>(command.constData()), 65537));
    port->CanSend();
    QVERIFY(!port->CanSend());

    uint64_t dropped = 0; // what the close said it dropped unsent
    if (action == "OFF") {
        QVERIFY(port->Close());
        dropped = port->DroppedByLastClose();
        QVERIFY(board->open(*port));
    } else if (action == "reopen") {
        QVERIFY(board->open(*port));
        dropped = port->DroppedByLastClose();
    } else {
        port.reset(); // the window's close destroys its port
        port = makePort();
        QVERIFY(board->open(*port));
    }
    clock.now += 1000; // past the pacing of the first session's command
    QVERIFY(port->CanSend());
    board->sendAfter();
    QByteArray shown;
    uint8_t buffer[256];
    for (int pass = 0; pass < 1000 && shown.size() < 3; ++pass) {
        port->CanSend();
        shown += QByteArray(reinterpret_cast<char*>(buffer), int(port->Read(buffer, 256)));
        usleep(1000);
    }
    QCOMPARE(shown, QByteArray("NEW"));
    // What the board got is at most what the line had taken before the action, a beginning of
    // the command; the rest never reaches it, in this session or the next.
    const QByteArray got = board->readFirstSession();
    QVERIFY2(got.size() < command.size(), qPrintable(QString::number(got.size())));
    QCOMPARE(got, command.first(got.size()));
    QCOMPARE(board->readSecondSession(), QByteArray());
    // The close tells how much it dropped, never more than did not reach the board (on a
    // device, as much as the kernel tells of its queue: a pseudo-terminal tells nothing; a
    // network port's socket took all of it here).
    if (action != "close") {
        QVERIFY(network || dropped > 0);
        QVERIFY(uint64_t(got.size()) + dropped <= uint64_t(command.size()));
    }
    QVERIFY(failures.isEmpty());
}

QTEST_GUILESS_MAIN(TestQueuedBytes)
#include "tst_queuedbytes.moc"
