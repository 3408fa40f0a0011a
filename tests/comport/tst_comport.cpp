// SPDX-License-Identifier: GPL-3.0-or-later
// The port object against pseudo-terminals: open, settings, exclusivity, reads, pacing, hang-up.
#include "ComPort.h"
#include "FakeClock.h"
#include "LinkedPort.h"
#include "TermiosSettings.h"

#include <QTest>
#include <cstring>
#include <termios.h>

// Plays the board on the master end of a pseudo-terminal while the port object under test opens
// the slave end as port 1. Each test builds its own LinkedPort, so device, port and the list of
// reported failures start fresh, and a check can look at both sides: what reached the master and
// what the port reported. The pacing tests also set a FakeClock and move its time by hand, which
// pins a limit to the millisecond without waiting for it. Qt runs a slot once per row of its _data
// partner, if it has one.
class TestComPort : public QObject {
    Q_OBJECT
  private slots:
    void openAndReopenApplySettings();
    void openFailures_data();
    void openFailures();
    void secondOpenIsRefused();
    void reopenWhileDeviceHeldElsewhere();
    void closedPortDoesNothing();
    void readsAtMostTheLargestCount();
    void pacingHoldsTheNextWrite_data();
    void pacingHoldsTheNextWrite();
    void pacingAtAnyUptime_data();
    void pacingAtAnyUptime();
    void boardThatStopsReadingHoldsNothing();
    void deviceSettingsComeBackAtClose_data();
    void deviceSettingsComeBackAtClose();
    void vanishedDeviceIsReported();
    void handlerMayCloseThePort();
};

void TestComPort::openAndReopenApplySettings() {
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.port.IsOpen());
    RawTermios seen;
    // On Linux the master end answers with the slave's settings, so they can be checked without a
    // second open, which the port's exclusive hold would turn away.
    QCOMPARE(ReadRawTermios(p.pty.master(), seen), 0);
    QCOMPARE(seen.ospeed, 9600u);
    QCOMPARE(seen.cflag & CSTOPB, 0u);
    QCOMPARE(seen.lflag & (ICANON | ECHO), 0u);

    // Reopening while open closes first, then applies the new settings.
    QVERIFY(p.port.Open(1, 0, 31250, 8, 2, 1));
    // 31250 baud has no B constant in termios, hence the raw structure with the speed as a plain
    // number. Stop index 2 means two stop bits and parity index 1 means odd.
    QCOMPARE(ReadRawTermios(p.pty.master(), seen), 0);
    QCOMPARE(seen.ospeed, 31250u);
    QCOMPARE(seen.cflag & CSTOPB, uint(CSTOPB));
    QCOMPARE(seen.cflag & PARODD, uint(PARODD));

    // The open before this one left PARODD set, so a port that only added flags and never cleared
    // them would fail here.
    QVERIFY(p.port.Open(1, 0, 115200, 8, 0, 4)); // space parity: PARODD off
    QCOMPARE(ReadRawTermios(p.pty.master(), seen), 0);
    QCOMPARE(seen.ospeed, 115200u);
    QCOMPARE(seen.cflag & PARODD, 0u);

    QVERIFY(p.port.Close());
    QVERIFY(!p.port.IsOpen());
    QVERIFY(p.port.Close()); // closing a closed port is fine and silent
    QVERIFY(p.failures.isEmpty());
}

void TestComPort::openFailures_data() {
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<uint>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopIndex");
    QTest::addColumn<int>("error");
    QTest::newRow("no such device") << 200 << 9600u << 8 << 0 << ENOENT;
    QTest::newRow("port number 0") << 0 << 9600u << 8 << 0 << ENOENT;
    // From this row on the port number is a good one, so EINVAL can only come from the settings.
    // The stop index counts 0, 1, 2 for 1, 1.5 and 2 stop bits.
    QTest::newRow("baud 0") << 1 << 0u << 8 << 0 << EINVAL;
    QTest::newRow("1.5 stop bits with 8 data bits") << 1 << 9600u << 8 << 1 << EINVAL;
    QTest::newRow("2 stop bits with 5 data bits") << 1 << 9600u << 5 << 2 << EINVAL;
    QTest::newRow("no stop-bits entry") << 1 << 9600u << 8 << -1 << EINVAL;
}

void TestComPort::openFailures() {
    QFETCH(int, portNumber);
    QFETCH(uint, baud);
    QFETCH(int, dataBits);
    QFETCH(int, stopIndex);
    QFETCH(int, error);
    LinkedPort p;
    QVERIFY(!p.port.Open(portNumber, 0, baud, dataBits, stopIndex, 0));
    QVERIFY(!p.port.IsOpen());
    // One failed open makes one report, with no second one from the cleaning up after it.
    QCOMPARE(p.failures.size(), 1);
    QCOMPARE(p.failures[0].error, error);
}

void TestComPort::secondOpenIsRefused() {
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    TComPort other;
    other.SetPortsFolder(p.folder.ports().toStdString());
    QList<SystemFailure> otherFailures;
    other.SetFailureHandler([&](const SystemFailure& failure) { otherFailures.append(failure); });
    // The refusal goes to the handler of the port that asked; the one holding the device hears
    // nothing and stays open.
    QVERIFY(!other.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(!other.IsOpen());
    QCOMPARE(otherFailures.size(), 1);
    QCOMPARE(otherFailures[0].error, EBUSY);
    QVERIFY(p.failures.isEmpty());
    // Once the first lets go, the second may have it.
    p.port.Close();
    QVERIFY(other.Open(1, 0, 9600, 8, 0, 0));
}

void TestComPort::reopenWhileDeviceHeldElsewhere() {
    // The pseudo-terminal fixture keeps the device open, as a board's process does: the
    // exclusive flag must not outlive our close, or only root could switch on again.
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.pty.exclusive());
    QVERIFY(p.port.Close());
    // The kernel keeps the exclusive flag with the terminal, not with a descriptor. The fixture's
    // own descriptor keeps the terminal alive, so the flag goes away only if Close clears it.
    QVERIFY(!p.pty.exclusive());
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.port.Open(1, 0, 19200, 8, 0, 0)); // a reopen closes first, then opens again
    QVERIFY(p.failures.isEmpty());
}

void TestComPort::closedPortDoesNothing() {
    LinkedPort p;
    uint8_t buffer[16];
    QVERIFY(!p.port.IsOpen());
    QVERIFY(!p.port.CanSend());
    QCOMPARE(p.port.Read(buffer, sizeof buffer), 0u);
    QVERIFY(!p.port.Write(buffer, 1));
    QVERIFY(p.failures.isEmpty());
}

void TestComPort::readsAtMostTheLargestCount() {
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 115200, 8, 0, 0));
    uint8_t buffer[256];
    QCOMPARE(p.port.Read(buffer, 256), 0u);
    QByteArray sent(300, Qt::Uninitialized);
    // Since 7 and 256 share no factor, the first 256 bytes take every value once, control
    // characters included. Any input translation left on in the terminal would alter or swallow
    // some of them.
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7);
    QVERIFY(p.pty.send(sent));
    // All 300 bytes must be readable before the first Read, or it could return fewer than 256. The
    // split is then fixed: 256, then 44, then 0.
    QVERIFY(p.pty.waitForSlave(300));
    QCOMPARE(p.port.Read(buffer, 256), 256u);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 256), sent.first(256));
    QCOMPARE(p.port.Read(buffer, 256), 44u);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 44), sent.sliced(256));
    QCOMPARE(p.port.Read(buffer, 256), 0u);
}

void TestComPort::pacingHoldsTheNextWrite_data() {
    QTest::addColumn<uint>("baud");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("holdMs");
    // The hold is count * 11000 / baud in whole milliseconds, rounded down, which allows 11 bits a
    // byte: 8 * 11000 / 9600 = 9.17 gives 9, and 10 * 11000 / 115200 = 0.95 gives no hold at all.
    QTest::newRow("8 bytes at 9600") << 9600u << 8 << 9;
    QTest::newRow("100 bytes at 9600") << 9600u << 100 << 114;
    QTest::newRow("10 bytes at 115200") << 115200u << 10 << 0;
    QTest::newRow("8 bytes at 1200") << 1200u << 8 << 73;
}

void TestComPort::pacingHoldsTheNextWrite() {
    QFETCH(uint, baud);
    QFETCH(int, count);
    QFETCH(int, holdMs);
    LinkedPort p;
    FakeClock clock(5000);
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.port.Open(1, 0, baud, 8, 0, 0)); // the pacing follows the latest open
    QVERIFY(p.port.CanSend());
    const QByteArray bytes(count, 'x');
    QVERIFY(p.port.Write(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(count)));
    // Emptying the line here leaves the clock as the only thing that can hold back the next write.
    QCOMPARE(p.pty.receive(count), bytes);
    if (holdMs > 0) {
        // For 8 bytes at 9600 the write happens at 5000, so the port must still refuse at 5008 and
        // accept at 5009.
        clock.now += uint32_t(holdMs - 1);
        QVERIFY(!p.port.CanSend());
        QVERIFY(!p.port.Write(reinterpret_cast<const uint8_t*>("y"), 1)); // refused, silent
        QCOMPARE(p.pty.receive(1, 50), QByteArray());
        clock.now += 1;
    }
    QVERIFY(p.port.CanSend());
}

void TestComPort::pacingAtAnyUptime_data() {
    QTest::addColumn<quint64>("start");
    QTest::addColumn<quint64>("idle"); // time between the last write and the next
    // The places where a 32-bit millisecond count goes wrong: at 2^31 a signed difference turns
    // negative, at 2^32 the count starts again from 0.
    const quint64 low = 1000, high = quint64(1) << 31, wrap = quint64(1) << 32;
    QTest::newRow("just after start") << low << quint64(200);
    QTest::newRow("idle 2^31 ms (24.9 days)") << low << high;
    QTest::newRow("idle 2^31 + 1 ms") << low << high + 1;
    // The next write comes 114 + 2^32 - 1 ms after the last. Cut to 32 bits that is 113, one short
    // of the hold, so a port keeping narrow times would refuse.
    QTest::newRow("idle 2^32 - 1 ms") << low << wrap - 1;
    QTest::newRow("idle 2^32 + 50 ms") << low << wrap + 50;
    // Starting 10 ms below the limit puts the write before it and the end of the hold, 114 ms
    // later, after it.
    QTest::newRow("up 2^31 ms") << high - 10 << quint64(200);
    QTest::newRow("up 2^32 ms") << wrap - 10 << quint64(200);
    QTest::newRow("up 2^32 ms, idle 2^31 ms") << wrap - 10 << high + 7;
}

void TestComPort::pacingAtAnyUptime() {
    QFETCH(quint64, start);
    QFETCH(quint64, idle);
    LinkedPort p;
    FakeClock clock(start);
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    const QByteArray bytes(100, 'z'); // holds the next write back for 114 ms
    QVERIFY(p.port.Write(reinterpret_cast<const uint8_t*>(bytes.constData()), 100));
    clock.now = start + 113;
    QVERIFY(!p.port.CanSend());
    clock.now = start + 114;
    QVERIFY(p.port.CanSend());
    clock.now = start + 114 + idle;
    QVERIFY(p.port.CanSend());
    QVERIFY(p.port.Write(reinterpret_cast<const uint8_t*>(bytes.constData()), 8));
    // The second write was 8 bytes, a hold of 9 ms: refused at 8, free at 9. The long idle time
    // must neither shorten nor lengthen it.
    clock.now += 8;
    QVERIFY(!p.port.CanSend());
    clock.now += 1;
    QVERIFY(p.port.CanSend());
}

void TestComPort::boardThatStopsReadingHoldsNothing() {
    // The board reads nothing: the port takes the whole command at once and keeps what the
    // line cannot take; the passes write it as the board reads again, in order.
    LinkedPort p;
    FakeClock clock;
    QVERIFY(p.port.Open(1, 0, 115200, 8, 0, 0));
    // Far more than the line holds unread. The pattern repeats every 251 bytes, a prime, so a lost
    // or doubled block of 4096 would shift it by 80 and show in the comparison.
    QByteArray command(65537, Qt::Uninitialized);
    for (int i = 0; i < command.size(); ++i)
        command[i] = char(i % 251);
    QVERIFY(p.port.Write(reinterpret_cast<const uint8_t*>(command.constData()), 65537));
    // 65537 * 11000 / 115200 is 6257 ms. With that time gone, a refusal can only come from the
    // bytes still waiting in the port.
    clock.now += 65537 * 11000 / 115200; // the pacing has passed; the bytes have not
    QVERIFY(!p.port.CanSend());
    QVERIFY(!p.port.Write(reinterpret_cast<const uint8_t*>("x"), 1)); // refused, silent
    QByteArray got;
    for (int pass = 0; pass < 5000 && got.size() < command.size(); ++pass) {
        // Called for its side effect, so the answer is dropped: each call lets the port write more
        // of what it kept. The limit on passes turns a stuck port into a failed size check instead
        // of an endless loop.
        p.port.CanSend();
        got += p.pty.receive(int(command.size() - got.size()), 2);
    }
    QCOMPARE(got.size(), command.size());
    QVERIFY(got == command);
    QVERIFY(p.port.CanSend());
    QVERIFY(p.failures.isEmpty());
}

void TestComPort::deviceSettingsComeBackAtClose_data() {
    QTest::addColumn<bool>("reopen");
    QTest::newRow("close") << false;
    QTest::newRow("reopen, then close") << true;
}

void TestComPort::deviceSettingsComeBackAtClose() {
    // A console's settings on the device: canonical input, echo, 4800 baud, its own ^C.
    QFETCH(bool, reopen);
    LinkedPort p;
    termios before{};
    QCOMPARE(tcgetattr(p.pty.master(), &before), 0);
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_iflag |= ICRNL;
    before.c_oflag |= OPOST | ONLCR;
    before.c_cc[VINTR] = 3;
    cfsetspeed(&before, B4800);
    QCOMPARE(tcsetattr(p.pty.master(), TCSANOW, &before), 0);
    // Read back because the kernel may adjust what it is given; the comparison at the end needs
    // what it really stored.
    QCOMPARE(tcgetattr(p.pty.master(), &before), 0);
    QVERIFY(p.port.Open(1, 0, 115200, 8, 2, 0));
    termios during{};
    QCOMPARE(tcgetattr(p.pty.master(), &during), 0);
    QCOMPARE(during.c_lflag & (ICANON | ECHO), 0u);
    // The reopen must put the console's settings back before it saves them again. Otherwise the
    // port would save its own 115200 baud raw mode and restore that at the last close.
    if (reopen)
        QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.port.Close());
    termios after{};
    QCOMPARE(tcgetattr(p.pty.master(), &after), 0);
    QCOMPARE(after.c_iflag, before.c_iflag);
    QCOMPARE(after.c_oflag, before.c_oflag);
    QCOMPARE(after.c_cflag, before.c_cflag);
    QCOMPARE(after.c_lflag, before.c_lflag);
    QCOMPARE(cfgetospeed(&after), cfgetospeed(&before));
    QVERIFY(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) == 0);
    QVERIFY(p.failures.isEmpty());
}

void TestComPort::vanishedDeviceIsReported() {
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    // With the master gone the slave is hung up, as when a USB adapter is pulled out, and the port
    // gets EIO.
    p.pty.closeMaster();
    uint8_t buffer[256];
    QVERIFY(!p.port.CanSend());
    QCOMPARE(p.port.Read(buffer, 256), 0u);
    // One report from CanSend and one from Read. The second shows that a failure alone does not
    // close the port, since a closed one stays silent.
    QCOMPARE(p.failures.size(), 2);
    for (const SystemFailure& failure : p.failures)
        QCOMPARE(failure.error, EIO);
    p.port.Close();
    QVERIFY(!p.port.IsOpen());
}

void TestComPort::handlerMayCloseThePort() {
    // The window's handler runs a message box, and the user may switch the port off meanwhile.
    LinkedPort p;
    // Takes the place of the fixture's handler, so it has to fill the failure list itself.
    p.port.SetFailureHandler([&](const SystemFailure& failure) {
        p.failures.append(failure);
        p.port.Close();
    });
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    p.pty.closeMaster();
    uint8_t buffer[256];
    // The port is closed inside this call, before Read returns. Read must therefore not use the
    // descriptor after the handler, and the Close within must not report a failure of its own.
    QCOMPARE(p.port.Read(buffer, 256), 0u);
    QCOMPARE(p.failures.size(), 1);
    QVERIFY(!p.port.IsOpen());
    QCOMPARE(p.port.Read(buffer, 256), 0u); // closed now: nothing more to report
    QVERIFY(!p.port.Write(buffer, 1));
    QCOMPARE(p.failures.size(), 1);
}

// Uses a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
