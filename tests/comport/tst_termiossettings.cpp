// SPDX-License-Identifier: GPL-3.0-or-later
// Translation of line settings to termios flags, and what a pseudo-terminal keeps of them.
#include "TermiosSettings.h"

#include <QTest>
#include <termios.h>

// Runs line settings through MakeLineSettings and BuildRawTermios and checks the flag words,
// speeds and read limits that come out. The table gives one set of inputs per row with the
// expected error code and two masks, one of control bits that must be on and one of bits that must
// be off. Rows that expect an error end after the return value is compared.
class TestTermiosSettings : public QObject {
    Q_OBJECT
  private slots:
    void translation_data();
    void translation();
};

void TestTermiosSettings::translation_data() {
    QTest::addColumn<uint>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopIndex");
    QTest::addColumn<int>("parityIndex");
    QTest::addColumn<int>("error");
    QTest::addColumn<uint>("cflagSet");   // bits that must be on
    QTest::addColumn<uint>("cflagClear"); // bits that must be off
    // The three bits together describe parity, so a row without parity has to find them off as a
    // group.
    const uint parity = PARENB | PARODD | CMSPAR;
    QTest::newRow("9600 8N1") << 9600u << 8 << 0 << 0 << 0 << uint(CS8 | CREAD | CLOCAL)
                              << uint(parity | CSTOPB | CRTSCTS);
    QTest::newRow("odd") << 9600u << 7 << 0 << 1 << 0 << uint(CS7 | PARENB | PARODD)
                         << uint(CMSPAR);
    QTest::newRow("even") << 9600u << 8 << 2 << 2 << 0 << uint(CS8 | PARENB | CSTOPB)
                          << uint(PARODD | CMSPAR);
    // Mark and space both use CMSPAR; PARODD on means mark, off means space.
    QTest::newRow("mark") << 9600u << 8 << 0 << 3 << 0 << uint(CS8 | PARENB | CMSPAR | PARODD)
                          << 0u;
    QTest::newRow("space") << 9600u << 8 << 0 << 4 << 0 << uint(CS8 | PARENB | CMSPAR)
                           << uint(PARODD);
    // 1.5 and 2 stop bits share CSTOPB, so the data bits decide which is meant: index 1 is
    // accepted with 5 bits and refused with 8, index 2 the other way round.
    QTest::newRow("1.5 stop, 5 bits") << 9600u << 5 << 1 << 0 << 0 << uint(CS5 | CSTOPB) << 0u;
    QTest::newRow("1.5 stop, 8 bits") << 9600u << 8 << 1 << 0 << EINVAL << 0u << 0u;
    QTest::newRow("2 stop, 6 bits") << 9600u << 6 << 2 << 0 << 0 << uint(CS6 | CSTOPB) << 0u;
    QTest::newRow("2 stop, 5 bits") << 9600u << 5 << 2 << 0 << EINVAL << 0u << 0u;
    // 31250 has no B constant in termios, so the speed must travel as a plain number.
    QTest::newRow("odd baud") << 31250u << 8 << 0 << 0 << 0 << uint(CS8) << 0u;
    QTest::newRow("baud 0") << 0u << 8 << 0 << 0 << EINVAL << 0u << 0u;
    QTest::newRow("4 data bits") << 9600u << 4 << 0 << 0 << EINVAL << 0u << 0u;
    QTest::newRow("9 data bits") << 9600u << 9 << 0 << 0 << EINVAL << 0u << 0u;
    QTest::newRow("no stop entry") << 9600u << 8 << 255 << 0 << EINVAL << 0u << 0u;
    QTest::newRow("no parity entry") << 9600u << 8 << 0 << 255 << EINVAL << 0u << 0u;
}

void TestTermiosSettings::translation() {
    QFETCH(uint, baud);
    QFETCH(int, dataBits);
    QFETCH(int, stopIndex);
    QFETCH(int, parityIndex);
    QFETCH(int, error);
    QFETCH(uint, cflagSet);
    QFETCH(uint, cflagClear);
    const LineSettings settings = MakeLineSettings(baud, dataBits, stopIndex, parityIndex);
    RawTermios raw;
    QCOMPARE(BuildRawTermios(settings, raw), error);
    if (error)
        return;
    QCOMPARE(raw.cflag & cflagSet, cflagSet);
    QCOMPARE(raw.cflag & cflagClear, 0u);
    // CSIZE is a field of several bits, not a flag. On Linux CS7 is 0x20 and CS8 is 0x30, so the
    // first mask test alone would accept CS8 where CS7 is wanted, and CS5 is 0 and would match
    // anything.
    QCOMPARE(raw.cflag & CSIZE, cflagSet & CSIZE);
    // Bytes are delivered as they arrive: no parity check that would turn a bad byte into 0x00.
    QCOMPARE(raw.iflag, 0u);
    QCOMPARE(raw.ispeed, baud);
    QCOMPARE(raw.ospeed, baud);
    QCOMPARE(raw.lflag, 0u); // raw: no echo, no canonical input, no signals
    QCOMPARE(raw.oflag, 0u);
    // With both limits at 0 a read returns at once with the bytes that are there, even if there
    // are none.
    QCOMPARE(raw.vmin, uint8_t(0));
    QCOMPARE(raw.vtime, uint8_t(0));
}

QTEST_APPLESS_MAIN(TestTermiosSettings)
#include "tst_termiossettings.moc"
