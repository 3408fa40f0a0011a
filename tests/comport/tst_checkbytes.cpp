// SPDX-License-Identifier: GPL-3.0-or-later
// The checks a command may end with, against the catalogue's check values.
#include "CheckBytes.h"
#include "CommandEncoding.h"

#include <QTest>
#include <algorithm>

// Runs table rows through each check algorithm twice: first as a number from the algorithm's own
// function, then as the bytes WriteCheck() lays out, where byte order matters. Other rows feed
// plain integers to CheckKindFromNumber() and expect Xor for those out of range. Each _data slot
// fills the table that Qt Test hands row by row to the slot of the same name without the suffix,
// so the two must be renamed together.
class TestCheckBytes : public QObject {
    Q_OBJECT
  private slots:
    void checks_data();
    void checks();
    void storedNumbers_data();
    void storedNumbers();
};

namespace {
const QByteArray kCatalogue("123456789"); // the input the CRC catalogue's check values are of
// The pointer borrows the array's storage, so the array must outlive it and stay unchanged while
// it is in use.
const uint8_t* data(const QByteArray& bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}
} // namespace

void TestCheckBytes::checks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint32>("value"); // what the algorithm's own function gives
    QTest::addColumn<QByteArray>("wire");
    // The register starts at 0x7F: the nine digits XOR to 0x31, and 0x31 ^ 0x7F is 0x4E.
    QTest::newRow("XOR") << int(CheckKind::Xor) << kCatalogue << quint32(0x4E)
                         << QByteArray("\x4E");
    // The digits add up to 0x1DD, and only the low byte is kept.
    QTest::newRow("8-bit sum") << int(CheckKind::Sum8) << kCatalogue << quint32(0xDD)
                               << QByteArray("\xDD");
    QTest::newRow("CRC-16/MODBUS, low byte first")
        << int(CheckKind::Crc16Modbus) << kCatalogue << quint32(0x4B37) << QByteArray("\x37\x4B");
    QTest::newRow("CRC-16/CCITT-FALSE, high byte first")
        << int(CheckKind::Crc16CcittFalse) << kCatalogue << quint32(0x29B1)
        << QByteArray("\x29\xB1");
    QTest::newRow("CRC-32, low byte first")
        << int(CheckKind::Crc32) << kCatalogue << quint32(0xCBF43926)
        << QByteArray("\x26\x39\xF4\xCB");
    // Nothing to check: each register as it starts (CRC-32 inverted at both ends).
    QTest::newRow("XOR of nothing")
        << int(CheckKind::Xor) << QByteArray() << quint32(0x7F) << QByteArray("\x7F");
    // The explicit length keeps the zero byte; without it the constructor would stop there and
    // give an empty array.
    QTest::newRow("sum of nothing")
        << int(CheckKind::Sum8) << QByteArray() << quint32(0) << QByteArray("\x00", 1);
    QTest::newRow("MODBUS of nothing")
        << int(CheckKind::Crc16Modbus) << QByteArray() << quint32(0xFFFF) << QByteArray("\xFF\xFF");
    QTest::newRow("CCITT-FALSE of nothing") << int(CheckKind::Crc16CcittFalse) << QByteArray()
                                            << quint32(0xFFFF) << QByteArray("\xFF\xFF");
    QTest::newRow("CRC-32 of nothing")
        << int(CheckKind::Crc32) << QByteArray() << quint32(0) << QByteArray(4, '\0');
    // A sum wraps; every byte value goes through each CRC.
    QTest::newRow("sum wraps") << int(CheckKind::Sum8) << QByteArray("\xFF\x02\x80\x80")
                               << quint32(0x01) << QByteArray("\x01");
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    QTest::newRow("CRC-32 of 00 to FF")
        << int(CheckKind::Crc32) << all << quint32(0x29058C73) << QByteArray("\x73\x8C\x05\x29");
}

void TestCheckBytes::checks() {
    QFETCH(int, kind);
    QFETCH(QByteArray, input);
    QFETCH(quint32, value);
    QFETCH(QByteArray, wire);
    const auto count = uint32_t(input.size());
    const CheckKind check = CheckKind(kind);
    // A failed QCOMPARE returns from checks(), so the written bytes are looked at only once the
    // plain value is right.
    switch (check) {
    case CheckKind::Xor:
        QCOMPARE(quint32(XorCheckByte(data(input), count)), value);
        break;
    case CheckKind::Sum8:
        QCOMPARE(quint32(Sum8(data(input), count)), value);
        break;
    case CheckKind::Crc16Modbus:
        QCOMPARE(quint32(Crc16Modbus(data(input), count)), value);
        break;
    case CheckKind::Crc16CcittFalse:
        QCOMPARE(quint32(Crc16CcittFalse(data(input), count)), value);
        break;
    case CheckKind::Crc32:
        QCOMPARE(quint32(Crc32(data(input), count)), value);
        break;
    }
    // As it goes after the command, and nothing written past its size.
    uint8_t out[kLargestCheck + 1];
    // The array is one byte longer than the largest check, so even that one leaves a filler byte
    // after it to show an overrun.
    std::fill(std::begin(out), std::end(out), uint8_t(0xA5));
    const int size = WriteCheck(check, data(input), count, out);
    QCOMPARE(size, CheckSize(check));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), size), wire);
    for (int i = size; i <= kLargestCheck; ++i)
        QCOMPARE(out[i], uint8_t(0xA5));
}

void TestCheckBytes::storedNumbers_data() {
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("kind");
    // Every number below kCheckKinds must come back as the kind with that same number.
    for (int kind = 0; kind < kCheckKinds; ++kind)
        QTest::addRow("%d", kind) << qint64(kind) << kind;
    QTest::newRow("negative") << qint64(-1) << int(CheckKind::Xor);
    QTest::newRow("one past the last") << qint64(kCheckKinds) << int(CheckKind::Xor);
    // Adding in 64 bits gives 2^31 without overflow. Cut to 32 bits it would turn negative, so
    // this row covers the range check on the full width.
    QTest::newRow("huge") << qint64(1) + INT32_MAX << int(CheckKind::Xor);
}

void TestCheckBytes::storedNumbers() {
    QFETCH(qint64, stored);
    QFETCH(int, kind);
    QCOMPARE(int(CheckKindFromNumber(stored)), kind);
}

QTEST_APPLESS_MAIN(TestCheckBytes)
#include "tst_checkbytes.moc"
