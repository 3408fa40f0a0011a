// SPDX-License-Identifier: GPL-3.0-or-later
// The port object against servers that misbehave on loopback: one that stops reading, one that
// floods, one that falls silent, one that ends the connection; none may hold the caller.
#include "FakeClock.h"
#include "NetworkLinkedPort.h"
#include "NetworkPort.h"
#include "ScriptedServer.h"
#include "TelnetCodec.h"

#include <QElapsedTimer>
#include <QTest>
#include <cerrno>
#include <sys/socket.h>

namespace {
const QByteArray kCommand(65536, '\xFF'); // 131072 bytes on the wire with each 0xFF doubled

// Calls what the loop calls in a pass, as often as `passes`.
void runPasses(TComPort& port, int passes) {
    uint8_t buffer[256];
    for (int i = 0; i < passes; ++i) {
        port.CanSend();
        port.Read(buffer, sizeof buffer);
        usleep(1000);
    }
}

bool write(TComPort& port, const QByteArray& bytes) {
    return port.Write(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
}
} // namespace

class TestNetworkPort : public QObject {
    Q_OBJECT
  private slots:
    void serverTakingNothingFor10sIsGone();
    void floodOfRequestsHoldsNothing();
    void aRequestRepeatedIsRefusedOnce_data();
    void aRequestRepeatedIsRefusedOnce();
    void silentServerCostsOneBound_data();
    void silentServerCostsOneBound();
    void offFromASilentServerWithin1s();
    void orderlyEndIsNoReset_data();
    void orderlyEndIsNoReset();
    void purgeKeepsTheDataAfterItsAnswer();
};

void TestNetworkPort::serverTakingNothingFor10sIsGone() {
    std::atomic<bool> done{false};
    ScriptedServer server(
        [&](ScriptedConnection& c) {
            if (c.AnswerSwitchOn())
                c.WaitFor(done); // reads nothing at all
        },
        4096);
    NetworkLinkedPort p(server.rfc2217Address());
    FakeClock clock;
    QVERIFY(p.open(115200));
    // The port takes the whole command at once, whatever the server does with it.
    QVERIFY(write(p.port, kCommand));
    QVERIFY(p.failures.isEmpty());
    // Let the kernels settle what they take; then nothing moves any more.
    QTest::qWait(300);
    runPasses(p.port, 20);
    QVERIFY(!p.port.CanSend());
    clock.now += kStallLimitMs - 1;
    runPasses(p.port, 5);
    QVERIFY(p.failures.isEmpty());
    QVERIFY(!p.port.CanSend());
    clock.now += 1;
    QVERIFY(!p.port.CanSend());
    QCOMPARE(p.failures.size(), 1);
    QCOMPARE(p.failures[0].error, ETIMEDOUT); // the box of a lost connection
    // OFF throws away what the server never took, at once.
    QElapsedTimer timer;
    timer.start();
    p.port.Close();
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!p.port.IsOpen());
    done = true;
}

void TestNetworkPort::floodOfRequestsHoldsNothing() {
    // A server that asks for an option over and over (megabytes of IAC DO ECHO) and reads none
    // of the refusals: the client answers what fits, drops the rest, and never waits.
    std::atomic<bool> flooded{false};
    std::atomic<bool> done{false};
    ScriptedServer server(
        [&](ScriptedConnection& c) {
            if (!c.AnswerSwitchOn())
                return;
            const QByteArray request =
                QByteArray::fromStdString(Telnet::Negotiation(Telnet::kDo, 1 /* ECHO */));
            const QByteArray chunk = request.repeated(65536 / 3);
            for (int sent = 0; sent < 4 * 1024 * 1024 && !done; sent += int(chunk.size()))
                if (!c.SendRaw(chunk))
                    return;
            flooded = true;
            c.WaitFor(done);
        },
        4096);
    NetworkLinkedPort p(server.rfc2217Address());
    QVERIFY(p.open(115200));
    QElapsedTimer timer;
    timer.start();
    while (!flooded && timer.elapsed() < 60000)
        runPasses(p.port, 1);
    QVERIFY(flooded);
    runPasses(p.port, 10);
    QVERIFY(p.failures.isEmpty());
    done = true;
    p.port.Close();
}

void TestNetworkPort::aRequestRepeatedIsRefusedOnce_data() {
    QTest::addColumn<int>("verb");    // what the server asks, again and again
    QTest::addColumn<int>("refusal"); // what the client says, once
    QTest::newRow("DO ECHO") << int(Telnet::kDo) << int(Telnet::kWont);
    QTest::newRow("WILL ECHO") << int(Telnet::kWill) << int(Telnet::kDont);
}

void TestNetworkPort::aRequestRepeatedIsRefusedOnce() {
    // An option is answered once per change of its state (RFC 1143): a server that asks for
    // one the client refuses 100,000 times gets one refusal, not 100,000 sends (each made
    // while the port's lock was held, the window waiting for it), and its data still comes.
    QFETCH(int, verb);
    QFETCH(int, refusal);
    std::atomic<bool> done{false};
    std::vector<Telnet::Command> answers;
    QByteArray heard;
    ScriptedServer server([&](ScriptedConnection& c) {
        if (!c.AnswerSwitchOn())
            return;
        const QByteArray request =
            QByteArray::fromStdString(Telnet::Negotiation(uint8_t(verb), 1 /* ECHO */));
        if (!c.SendRaw(request.repeated(100000)) || !c.SendData("after"))
            return;
        answers = c.ReadCommands(500);
        done = true;
        c.WaitFor(done);
    });
    NetworkLinkedPort p(server.rfc2217Address());
    QVERIFY(p.open(115200));
    QElapsedTimer timer;
    timer.start();
    uint8_t buffer[256];
    while (!done && timer.elapsed() < 30000) {
        p.port.CanSend();
        heard += QByteArray(reinterpret_cast<char*>(buffer), int(p.port.Read(buffer, 256)));
        usleep(1000);
    }
    QVERIFY(done);
    QCOMPARE(heard, QByteArray("after"));
    int refusals = 0;
    for (const Telnet::Command& answer : answers)
        refusals += answer.verb == refusal && answer.option == 1;
    QCOMPARE(refusals, 1);
    QVERIFY(p.failures.isEmpty());
    p.port.Close();
}

void TestNetworkPort::silentServerCostsOneBound_data() {
    QTest::addColumn<int>("silence");
    QTest::newRow("says nothing at all") << 0;
    QTest::newRow("asks first, then neither answers nor reads") << 1;
    QTest::newRow("agrees to the option, then answers nothing") << 2;
}

void TestNetworkPort::silentServerCostsOneBound() {
    // A server that falls silent anywhere in the switch-on: one box, after one bound, and
    // nothing waits after it.
    QFETCH(int, silence);
    std::atomic<bool> done{false};
    ScriptedServer server([&](ScriptedConnection& c) {
        if (silence == 0)
            c.StaySilent();
        if (silence == 1 && c.SendRaw(QByteArray::fromStdString(
                                Telnet::Negotiation(Telnet::kWill, Telnet::kBinary) +
                                Telnet::Negotiation(Telnet::kDo, Telnet::kComPort))))
            c.WaitFor(done);
        if (silence == 2)
            c.AnswerSwitchOn(true, {}, {}, false);
    });
    NetworkLinkedPort p(server.rfc2217Address());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!p.open());
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed < 3500, qPrintable(QString::number(elapsed))); // the answers' 3 s
    QCOMPARE(p.failures.size(), 1);
    QCOMPARE(p.failures[0].error, ETIMEDOUT);
    QVERIFY(!p.port.IsOpen());
    done = true;
}

void TestNetworkPort::offFromASilentServerWithin1s() {
    std::atomic<bool> done{false};
    ScriptedServer server([&](ScriptedConnection& c) {
        if (c.AnswerSwitchOn())
            c.WaitFor(done); // neither answers the purge of OFF nor ends the connection
    });
    NetworkLinkedPort p(server.rfc2217Address());
    QVERIFY(p.open());
    QElapsedTimer timer;
    timer.start();
    p.port.Close();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!p.port.IsOpen());
    QVERIFY(p.failures.isEmpty());
    done = true;
}

void TestNetworkPort::orderlyEndIsNoReset_data() {
    QTest::addColumn<bool>("halfClose");
    QTest::newRow("server closes") << false;
    QTest::newRow("server half-closes") << true;
}

void TestNetworkPort::orderlyEndIsNoReset() {
    QFETCH(bool, halfClose);
    std::atomic<bool> end{false}, done{false};
    ScriptedServer server([&](ScriptedConnection& c) {
        if (!c.AnswerSwitchOn() || !c.WaitFor(end))
            return;
        c.SendData("last words\r\n");
        if (halfClose) {
            shutdown(c.fd, SHUT_WR);
            c.WaitFor(done);
        }
    });
    NetworkLinkedPort p(server.rfc2217Address());
    QVERIFY(p.open());
    end = true;
    QByteArray got;
    uint8_t buffer[256];
    for (int pass = 0; pass < 2000 && p.failures.isEmpty(); ++pass) {
        got += QByteArray(reinterpret_cast<char*>(buffer), int(p.port.Read(buffer, 256)));
        usleep(1000);
    }
    QCOMPARE(got, QByteArray("last words\r\n")); // the data first, then the end
    QCOMPARE(p.failures.size(), 1);
    QCOMPARE(FailureText(p.failures[0]), QString("The server closed the connection"));
    p.port.Close();
    done = true;
}

void TestNetworkPort::purgeKeepsTheDataAfterItsAnswer() {
    // What the board sent before the purge goes; what it sent after the server's answer,
    // even in the same read, is the first the window shows.
    ScriptedServer server([](ScriptedConnection& c) {
        if (c.AnswerSwitchOn(true, "before the purge", "first bytes after it"))
            c.StaySilent();
    });
    NetworkLinkedPort p(server.rfc2217Address());
    QVERIFY(p.open());
    QByteArray got;
    uint8_t buffer[256];
    for (int pass = 0; pass < 500 && got.size() < 20; ++pass) {
        got += QByteArray(reinterpret_cast<char*>(buffer), int(p.port.Read(buffer, 256)));
        usleep(1000);
    }
    QCOMPARE(got, QByteArray("first bytes after it"));
    QVERIFY(p.failures.isEmpty());
}

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
