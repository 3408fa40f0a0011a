// SPDX-License-Identifier: GPL-3.0-or-later
// COM names and their resolution to devices.
#include "DeviceNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// Checks the two steps from a port number to a device: ComDeviceName makes the COM name, and
// ResolveDevicePath turns that name into a path. An entry of that name in the ports folder is
// asked first, and a fixed table answers when the folder has nothing usable. An empty path means
// there is no device. The folder tests build their entries in a temporary directory, so only the
// names of devices matter and none has to exist.
class TestDeviceNames : public QObject {
    Q_OBJECT
  private slots:
    void names_data();
    void names();
    void table_data();
    void table();
    void portsFolderWins();
    void entriesThatAreNoSmallFile_data();
    void entriesThatAreNoSmallFile();
};

void TestDeviceNames::names_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("9") << 9 << "COM9";
    QTest::newRow("10") << 10 << "\\\\.\\COM10";
    QTest::newRow("256") << 256 << "\\\\.\\COM256";
    QTest::newRow("0") << 0 << "COM0";
    QTest::newRow("-1") << -1 << "COM-1";
}

void TestDeviceNames::names() {
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(ComDeviceName(number)), name);
}

void TestDeviceNames::table_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device");
    // Three blocks of 32, tested at both ends: COM1 to 32 are ttyS0 to 31, COM33 to 64 ttyUSB0 to
    // 31, COM65 to 96 ttyACM0 to 31. COM40 would be ttyUSB7, as 40 - 33 = 7.
    QTest::newRow("COM1") << 1 << "/dev/ttyS0";
    QTest::newRow("COM9") << 9 << "/dev/ttyS8";
    QTest::newRow("COM10") << 10 << "/dev/ttyS9";
    QTest::newRow("COM32") << 32 << "/dev/ttyS31";
    QTest::newRow("COM33") << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64") << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65") << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96") << 96 << "/dev/ttyACM31";
    QTest::newRow("COM97") << 97 << "";
    QTest::newRow("COM256") << 256 << "";
    QTest::newRow("COM0") << 0 << "";
    QTest::newRow("COM-1") << -1 << "";
}

void TestDeviceNames::table() {
    // A folder that does not exist leaves the answer to the table alone.
    QFETCH(int, number);
    QFETCH(QString, device);
    QCOMPARE(QString::fromStdString(ResolveDevicePath(ComDeviceName(number), "/nonexistent")),
             device);
}

void TestDeviceNames::portsFolderWins() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QVERIFY(QFile::link("/dev/null", dir.path() + "/COM5"));
    QFile file(dir.path() + "/COM200");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/dev/ttyUSB7\n");
    file.close();
    // A link resolves to its own path in the folder, not to its target, while a plain file
    // resolves to the path written in it, without the line end. COM200 lies beyond the table, so
    // only the folder can supply it.
    QCOMPARE(QString::fromStdString(ResolveDevicePath("COM5", folder)), dir.path() + "/COM5");
    QCOMPARE(QString::fromStdString(ResolveDevicePath("\\\\.\\COM200", folder)), "/dev/ttyUSB7");
    QCOMPARE(QString::fromStdString(ResolveDevicePath("COM6", folder)), "/dev/ttyS5");
    // A name can never climb out of the folder.
    QCOMPARE(QString::fromStdString(ResolveDevicePath("\\\\.\\../COM5", folder)), "");
}

void TestDeviceNames::entriesThatAreNoSmallFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("device"); // what COM1 resolves to; "" for the fixed table's
    QTest::newRow("FIFO: the table's device, without waiting") << "fifo"
                                                               << "/dev/ttyS0";
    QTest::newRow("300 MB file: its first line") << "huge"
                                                 << "/dev/ttyUSB3";
    QTest::newRow("first line longer than any path: cut") << "long" << QString(4096, 'x');
    QTest::newRow("lone CR ends the line") << "cr"
                                           << "/dev/ttyACM1";
}

void TestDeviceNames::entriesThatAreNoSmallFile() {
    QFETCH(QString, kind);
    QFETCH(QString, device);
    QTemporaryDir dir;
    const QString entry = dir.path() + "/COM1";
    if (kind == "fifo") {
        // Opening a FIFO to read normally waits for a writer. None ever comes here, so a plain
        // open would hang the test.
        QCOMPARE(mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    } else {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The 5000 characters must come back cut to 4096, Linux's PATH_MAX. In the last case the
        // second path must be ignored, as the CR before it ends the line.
        file.write(kind == "huge"   ? QByteArray("/dev/ttyUSB3\n")
                   : kind == "long" ? QByteArray(5000, 'x') + "\n"
                                    : QByteArray("/dev/ttyACM1\r/dev/ttyS9\r"));
        // Closing flushes the line to disk before truncate stretches the file to 300 MiB; the
        // added part reads as zeros.
        file.close();
        if (kind == "huge") // sparse: the size without the disk space
            QCOMPARE(truncate(QFile::encodeName(entry).constData(), 300LL << 20), 0);
    }
    QCOMPARE(QString::fromStdString(ResolveDevicePath("COM1", dir.path().toStdString())), device);
}

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestDeviceNames)
#include "tst_devicenames.moc"
