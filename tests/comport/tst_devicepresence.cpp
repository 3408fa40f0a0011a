// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a device is there, and a USB adapter's product and serial number read from sysfs.
#include "DevicePresence.h"
#include "PtyPair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A small sysfs: ttyUSB0 and ttyUSB1 below USB devices, ttyS0 on a platform port.
struct FakeSysfs {
    // QTemporaryDir deletes the tree with the struct, so a FakeSysfs must stay alive while its
    // path is in use.
    QTemporaryDir root;
    FakeSysfs() {
        // Paths are relative to root. The product file lies in .../1-1, two levels above
        // .../1-1/1-1:1.0/ttyUSB0, so a reader that starts at the tty's device has to climb to
        // find it.
        const QString usb = "devices/pci0000:00/0000:00:14.0/usb1";
        addTty("ttyUSB0", usb + "/1-1/1-1:1.0/ttyUSB0", usb + "/1-1",
               {{"product", "FT232R USB UART\n"}, {"serial", "A50285BI\n"}});
        // No serial file is written here, and usbDetails expects an empty serial number beside a
        // filled product.
        addTty("ttyUSB1", usb + "/1-2/1-2:1.0/ttyUSB1", usb + "/1-2",
               {{"product", "CP2102 USB to UART Bridge Controller\n"}});
        addTty("ttyS0", "devices/platform/serial8250/tty/ttyS0", "", {});
        // This has to follow addTty, which makes the class/tty/ttyS0 folder that the file goes
        // into.
        write("class/tty/ttyS0/type", "4\n"); // a 16550A
        addTty("ttyS1", "devices/platform/serial8250/tty/ttyS1", "", {});
        write("class/tty/ttyS1/type", "0\n"); // no UART at that address
        addTty("ttyUSB9", "devices/virtual/tty/ttyUSB9", "", {});
        write("class/tty/ttyUSB9/type", "0\n"); // only serial ports have a type worth reading
    }
    // Builds one tty: its device folder, its class/tty entry and the link between them. With a
    // usbDevice it also fills that folder, which exists by then because it is a parent of
    // ttyDevice.
    void addTty(const QString& name, const QString& ttyDevice, const QString& usbDevice,
                const QList<std::pair<QString, QByteArray>>& files) {
        QDir dir(root.path());
        dir.mkpath(ttyDevice);
        dir.mkpath("class/tty/" + name);
        // QFile::link takes the target first and the link second. Both carry the root, so the link
        // stays inside the temporary tree.
        QFile::link(root.filePath(ttyDevice), root.filePath("class/tty/" + name + "/device"));
        // A tty without a USB device gets no idVendor in its tree, as ttyS0, ttyS1 and ttyUSB9
        // show.
        if (usbDevice.isEmpty())
            return;
        write(usbDevice + "/idVendor", "0403\n");
        for (const auto& [file, content] : files)
            write(usbDevice + "/" + file, content);
    }
    // Creates or overwrites a file below root, whose folder must already exist. The QFile
    // destructor closes it, so the content is on disk before a test reads it.
    void write(const QString& path, const QByteArray& content) {
        QFile file(root.filePath(path));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    std::string path() const { return root.path().toStdString(); }
};
} // namespace

// Qt Test calls a slot ending in _data first, then runs the slot of the same name once for each
// row. Each run builds its own FakeSysfs, so no row sees another's tree.
class TestDevicePresence : public QObject {
    Q_OBJECT
  private slots:
    void usbDetails_data();
    void usbDetails();
    void presence();
    void serialPortWithoutUart_data();
    void serialPortWithoutUart();
};

void TestDevicePresence::usbDetails_data() {
    QTest::addColumn<QString>("tty");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("serial");
    QTest::newRow("USB adapter") << "ttyUSB0"
                                 << "FT232R USB UART"
                                 << "A50285BI";
    QTest::newRow("no serial number") << "ttyUSB1"
                                      << "CP2102 USB to UART Bridge Controller"
                                      << "";
    QTest::newRow("platform port") << "ttyS0"
                                   << ""
                                   << "";
    // FakeSysfs never adds ttyACM0, so the lookup finds no entry and both strings must come back
    // empty.
    QTest::newRow("not in sysfs") << "ttyACM0"
                                  << ""
                                  << "";
    QTest::newRow("a path, not a name") << "../class/tty/ttyUSB0"
                                        << ""
                                        << "";
    QTest::newRow("dot-dot") << ".."
                             << ""
                             << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestDevicePresence::usbDetails() {
    QFETCH(QString, tty);
    QFETCH(QString, product);
    QFETCH(QString, serial);
    FakeSysfs sysfs;
    const UsbDetails details = ReadUsbDetails(tty.toStdString(), sysfs.path());
    // The files end in a newline and the expected texts do not, so this also checks that the
    // newline is cut off.
    QCOMPARE(QString::fromStdString(details.product), product);
    QCOMPARE(QString::fromStdString(details.serial), serial);
}

void TestDevicePresence::presence() {
    FakeSysfs sysfs;
    PtyPair pty;
    QTemporaryDir ports;
    QVERIFY(pty.linkAs(ports.path(), "COM1"));
    // A link to a device is the device itself, named by its own path.
    const DevicePresence linked = ProbeDevice(ports.filePath("COM1").toStdString(), sysfs.path());
    QVERIFY(linked.present);
    QCOMPARE(QString::fromStdString(linked.device), pty.slavePath());
    QCOMPARE(QString::fromStdString(DescribeDevice(linked)), pty.slavePath());

    // The sysfs root is fake but the device path is real, so this relies on the machine having no
    // /dev/ttyUSB31. The path asked for still comes back in device.
    const DevicePresence missing = ProbeDevice("/dev/ttyUSB31", sysfs.path());
    QVERIFY(!missing.present);
    QCOMPARE(missing.device, std::string("/dev/ttyUSB31"));

    QVERIFY(!ProbeDevice(ports.path().toStdString(), sysfs.path()).present); // a folder

    DevicePresence adapter{true, "/dev/ttyUSB0", {"FT232R USB UART", "A50285BI"}};
    QCOMPARE(DescribeDevice(adapter), std::string("/dev/ttyUSB0 - FT232R USB UART - A50285BI"));
}

void TestDevicePresence::serialPortWithoutUart_data() {
    QTest::addColumn<QString>("tty");
    QTest::addColumn<bool>("noUart");
    QTest::newRow("16550A") << "ttyS0" << false;
    QTest::newRow("type 0") << "ttyS1" << true;
    // FakeSysfs has no ttyS2. A type that cannot be read does not count as a missing UART.
    QTest::newRow("no type file") << "ttyS2" << false;
    QTest::newRow("not a serial port") << "ttyUSB9" << false;
    // Followed as a path, this would reach the type file of ttyS1, which holds 0, and give true.
    // The expected false means that a name with a slash is turned down.
    QTest::newRow("a path, not a name") << "ttyS1/../ttyS1" << false;
}

void TestDevicePresence::serialPortWithoutUart() {
    QFETCH(QString, tty);
    QFETCH(bool, noUart);
    FakeSysfs sysfs;
    QCOMPARE(HasNoUart(tty.toStdString(), sysfs.path()), noUart);
    // A real serial port's device, where the machine has one: what sysfs says decides.
    if (tty.startsWith("ttyS") && !tty.contains('/') && QFile::exists("/dev/" + tty)) {
        const DevicePresence presence = ProbeDevice(("/dev/" + tty).toStdString(), sysfs.path());
        QCOMPARE(presence.present, !noUart);
        QCOMPARE(presence.noUart, noUart);
    }
    // Built by hand, so the text is checked even on a machine without such a port: ttyS1 gives
    // "/dev/ttyS1 - no UART", ttyS0 just "/dev/ttyS0".
    DevicePresence probed{!noUart, "/dev/" + tty.toStdString(), {}, noUart};
    QCOMPARE(QString::fromStdString(DescribeDevice(probed)),
             "/dev/" + tty + (noUart ? " - no UART" : ""));
}

QTEST_GUILESS_MAIN(TestDevicePresence)
#include "tst_devicepresence.moc"
