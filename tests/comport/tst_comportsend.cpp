// SPDX-License-Identifier: GPL-3.0-or-later
// Command sends through a pseudo-terminal: bytes on the wire, check byte, counts, refusals.
#include "ComPort.h"
#include "FakeClock.h"
#include "LinkedPort.h"

#include <QTest>

// Checks SendText and SendHex from the caller's side and the board's side at once: the count they
// return against the bytes that arrive at the master end. The result has three meanings the tests
// keep apart: no value when the text itself is refused, 0 when the text is fine but the port
// cannot send now, and otherwise the number of bytes taken, check included. Oversized commands
// leave the port in pieces, so that test has to keep calling CanSend until the rest is out.
class TestComPortSend : public QObject {
    Q_OBJECT
  private slots:
    void sendsCommands_data();
    void sendsCommands();
    void refusedTextSendsNothing_data();
    void refusedTextSendsNothing();
    void fullCommandTakesItsCheck_data();
    void fullCommandTakesItsCheck();
    void unsentCommandCountsNothing();
};

void TestComPortSend::sendsCommands_data() {
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QByteArray>("wire");
    // The check byte is the XOR of all bytes, started from 0x7F: 0x12 ^ 0xAB = 0xB9, and 0xB9 ^
    // 0x7F = 0xC6. For "abc" the bytes give 0x60 and the check is 0x1F.
    QTest::newRow("hex with check byte")
        << false << QByteArray("12 AB") << 1 << QByteArray("\x12\xAB\xC6");
    QTest::newRow("hex without") << false << QByteArray("12AB") << 0 << QByteArray("\x12\xAB");
    QTest::newRow("flag 2 adds nothing")
        << false << QByteArray("12 ab") << 2 << QByteArray("\x12\xAB");
    QTest::newRow("text with check byte")
        << true << QByteArray("abc") << 1 << QByteArray("abc\x1F");
    QTest::newRow("text keeps blanks") << true << QByteArray("01 02 ") << 0 << QByteArray("01 02 ");
    QTest::newRow("two-byte character")
        << true << QByteArray("\xD6\xD0") << 0 << QByteArray("\xD6\xD0");
}

void TestComPortSend::sendsCommands() {
    QFETCH(bool, textMode);
    QFETCH(QByteArray, text);
    QFETCH(int, flag);
    QFETCH(QByteArray, wire);
    LinkedPort line("COM3");
    QVERIFY(line.port.Open(3, 0, 115200, 8, 0, 0));
    const std::optional<int32_t> n = textMode ? line.port.SendText(text.constData(), uint8_t(flag))
                                              : line.port.SendHex(text.constData(), uint8_t(flag));
    // -1 stands in for a refusal, as no wire size can equal it.
    QCOMPARE(n.value_or(-1), int32_t(wire.size()));
    QCOMPARE(line.pty.receive(wire.size()), wire);
    QVERIFY(line.failures.isEmpty());
}

void TestComPortSend::refusedTextSendsNothing_data() {
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<QByteArray>("text");
    // Refused although flag 1 is set in this test: a check byte is not sent on its own.
    QTest::newRow("empty hex") << false << QByteArray();
    QTest::newRow("empty text") << true << QByteArray();
    QTest::newRow("double space") << false << QByteArray("01  02");
    QTest::newRow("odd digits") << false << QByteArray("01 0");
    // One byte over the largest command of 65536.
    QTest::newRow("too long text") << true << QByteArray(65537, 'q');
}

void TestComPortSend::refusedTextSendsNothing() {
    QFETCH(bool, textMode);
    QFETCH(QByteArray, text);
    LinkedPort line("COM3");
    QVERIFY(line.port.Open(3, 0, 115200, 8, 0, 0));
    const std::optional<int32_t> n =
        textMode ? line.port.SendText(text.constData(), 1) : line.port.SendHex(text.constData(), 1);
    QVERIFY(!n.has_value()); // refused: the caller tells the user
    QVERIFY(line.failures.isEmpty());
    QCOMPARE(line.pty.receive(1, 50), QByteArray());
}

void TestComPortSend::fullCommandTakesItsCheck_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("check");
    // An even count of equal bytes cancels out.
    QTest::newRow("XOR byte") << int(CheckKind::Xor) << QByteArray("\x7F");
    // The longest check: four bytes past the largest command.
    QTest::newRow("CRC-32") << int(CheckKind::Crc32) << QByteArray("\x8E\x84\x89\xF4");
}

void TestComPortSend::fullCommandTakesItsCheck() {
    QFETCH(int, kind);
    QFETCH(QByteArray, check);
    LinkedPort line("COM3");
    FakeClock clock;
    // The high speed keeps the pacing short: at 9600 baud the same command would hold the port for
    // about 75 seconds.
    QVERIFY(line.port.Open(3, 0, 4000000, 8, 0, 0));
    QByteArray text;
    for (int i = 0; i < 65536; ++i)
        text += "5A ";
    const int total = 65536 + int(check.size());
    // The port takes all of it at once; the passes write the rest as the line takes it.
    const std::optional<int32_t> n = line.port.SendHex(text.constData(), 1, CheckKind(kind));
    QByteArray wire;
    for (int pass = 0; pass < 2000 && wire.size() < total; ++pass) {
        // The clock stands still during this loop, so the kept bytes must go out even while the
        // pacing of their own command is running.
        line.port.CanSend();
        wire += line.pty.receive(total - int(wire.size()), 5);
    }
    clock.now += uint64_t(total) * 11000 / 4000000; // the pacing of the bytes: 180 ms
    QVERIFY(line.port.CanSend());
    QCOMPARE(n.value_or(-1), total);
    QCOMPARE(wire.size(), total);
    // 'Z' is 0x5A, the byte the hex text spells.
    QCOMPARE(wire.first(65536), QByteArray(65536, 'Z'));
    QCOMPARE(wire.sliced(65536), check);
}

void TestComPortSend::unsentCommandCountsNothing() {
    LinkedPort line("COM3");
    FakeClock clock;
    // A closed port gives 0, not a refusal, and reports no failure.
    QCOMPARE(line.port.SendHex("01 02", 1).value_or(-1), 0); // closed
    QVERIFY(line.port.Open(3, 0, 9600, 8, 0, 0));
    // 8 bytes at 9600 baud hold the port for 9 ms, so the next send returns 0 until the clock has
    // moved by 9.
    QCOMPARE(line.port.SendHex("01 02 03 04 05 06 07 08", 0).value_or(-1), 8);
    QCOMPARE(line.port.SendHex("01", 0).value_or(-1), 0); // still pacing
    clock.now += 9;
    QCOMPARE(line.port.SendHex("01", 0).value_or(-1), 1);
    QVERIFY(line.failures.isEmpty());
}

QTEST_GUILESS_MAIN(TestComPortSend)
#include "tst_comportsend.moc"
