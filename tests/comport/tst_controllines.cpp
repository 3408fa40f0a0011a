// SPDX-License-Identifier: GPL-3.0-or-later
// The port's control lines and break: on a pseudo-terminal through the seam under the port
// layer, on a real UART by the kernel's own answer; and who holds a busy device.
#include "ComPort.h"
#include "DeviceAccess.h"
#include "DeviceHolders.h"
#include "LineRecorder.h"
#include "LinkedPort.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ControlLines)

namespace {
using Call = LineRecorder::Call;

// The descriptor of this process on `device` other than `other`: the port's own, whose lines
// the kernel reports without a second open (which would raise DTR and RTS again).
int descriptorOn(const QString& device, int other) {
    struct stat wanted {};
    if (stat(QFile::encodeName(device).constData(), &wanted) != 0)
        return -1;
    for (const QString& name : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
        struct stat seen {};
        const int fd = name.toInt();
        if (fd != other && fstat(fd, &seen) == 0 && S_ISCHR(seen.st_mode) &&
            seen.st_rdev == wanted.st_rdev)
            return fd;
    }
    return -1;
}
} // namespace

class TestControlLines : public QObject {
    Q_OBJECT
  private slots:
    void openSetsTheLinesBeforeTheFirstRead_data();
    void openSetsTheLinesBeforeTheFirstRead();
    void changeWhileOpenActsAtOnce();
    void failedChangeKeepsTheLine();
    void breakStartsAndEndsAtOnce();
    void kernelSeesTheLinesOnAUart();
    void holdersOfABusyDeviceAreNamed();
    void theLockHolderIsNamedFirst();
    void holdersAreDescribed();
    void accessAdviceNamesTheDevicesGroup_data();
    void accessAdviceNamesTheDevicesGroup();
};

void TestControlLines::openSetsTheLinesBeforeTheFirstRead_data() {
    QTest::addColumn<ControlLines>("wanted");
    QTest::addColumn<QList<Call>>("atOpen");
    QTest::newRow("both ticked: the open's raised lines stay")
        << ControlLines{true, true} << QList<Call>{};
    QTest::newRow("DTR cleared") << ControlLines{false, true} << QList<Call>{{TIOCMBIC, TIOCM_DTR}};
    QTest::newRow("RTS cleared") << ControlLines{true, false} << QList<Call>{{TIOCMBIC, TIOCM_RTS}};
    QTest::newRow("both cleared") << ControlLines{false, false}
                                  << QList<Call>{{TIOCMBIC, TIOCM_DTR}, {TIOCMBIC, TIOCM_RTS}};
}

void TestControlLines::openSetsTheLinesBeforeTheFirstRead() {
    QFETCH(ControlLines, wanted);
    QFETCH(QList<Call>, atOpen);
    LineRecorder recorder;
    LinkedPort p;
    // Kept while closed, without a call.
    QVERIFY(p.port.SetControlLines(wanted));
    QVERIFY(recorder.calls.isEmpty());
    // A board that talks before the port is ON: dropped with the open's purge, which comes
    // after the lines (a board that resets at DTR says nothing the user asked for).
    QVERIFY(p.pty.send("before"));
    QVERIFY(p.pty.waitForSlave(6));
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QCOMPARE(recorder.calls, atOpen);
    QCOMPARE(recorder.dtr(), wanted.dtr);
    QCOMPARE(recorder.rts(), wanted.rts);
    uint8_t buffer[16];
    QCOMPARE(p.port.Read(buffer, sizeof buffer), 0u);
    QVERIFY(p.pty.send("after"));
    QVERIFY(p.pty.waitForSlave(5));
    QCOMPARE(p.port.Read(buffer, sizeof buffer), 5u);

    // Every open starts again from raised lines.
    recorder.calls.clear();
    QVERIFY(p.port.Close());
    QVERIFY(recorder.calls.isEmpty()); // no break was on
    QCOMPARE(p.port.WantedControlLines(), wanted);
    LineRecorder::lines = TIOCM_DTR | TIOCM_RTS;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QCOMPARE(recorder.calls, atOpen);
    QVERIFY(p.failures.isEmpty());
}

void TestControlLines::changeWhileOpenActsAtOnce() {
    LineRecorder recorder;
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.port.SetControlLines({false, true}));
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCMBIC, TIOCM_DTR}}));
    QVERIFY(p.port.SetControlLines({false, true})); // no change: no call
    QCOMPARE(recorder.calls.size(), 1);
    QVERIFY(p.port.SetControlLines({true, false}));
    QCOMPARE(recorder.calls,
             (QList<Call>{{TIOCMBIC, TIOCM_DTR}, {TIOCMBIS, TIOCM_DTR}, {TIOCMBIC, TIOCM_RTS}}));
    // Bytes on their way are left alone by a line change.
    QVERIFY(p.pty.send("xyz"));
    QVERIFY(p.pty.waitForSlave(3));
    QVERIFY(p.port.SetControlLines({true, true}));
    uint8_t buffer[8];
    QCOMPARE(p.port.Read(buffer, sizeof buffer), 3u);
    QVERIFY(p.failures.isEmpty());
}

void TestControlLines::failedChangeKeepsTheLine() {
    LineRecorder recorder;
    LinkedPort p;
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    LineRecorder::failWith = EIO;
    QVERIFY(!p.port.SetControlLines({false, true}));
    QCOMPARE(p.failures.size(), 1);
    QCOMPARE(QString(p.failures[0].call), QString("ioctl(TIOCMBIC)"));
    QCOMPARE(p.failures[0].error, EIO);
    QVERIFY(p.port.IsOpen());
    QVERIFY(recorder.dtr());
    // Asked again once the device answers, the line follows.
    LineRecorder::failWith = 0;
    QVERIFY(p.port.SetControlLines({false, true}));
    QVERIFY(!recorder.dtr());
    // A device without modem lines (ENOTTY) is no failure.
    LineRecorder::failWith = ENOTTY;
    QVERIFY(p.port.SetControlLines({true, true}));
    QCOMPARE(p.failures.size(), 1);
}

void TestControlLines::breakStartsAndEndsAtOnce() {
    LineRecorder recorder;
    LinkedPort p;
    QVERIFY(!p.port.SetBreak(true)); // closed: nothing to break
    QVERIFY(recorder.calls.isEmpty());
    QVERIFY(p.port.Open(1, 0, 9600, 8, 0, 0));
    QVERIFY(p.port.SetBreak(true));
    QVERIFY(p.port.BreakOn());
    QVERIFY(recorder.breakOn);
    QVERIFY(p.port.SetBreak(false));
    QVERIFY(!recorder.breakOn);
    QCOMPARE(recorder.calls, (QList<Call>{{TIOCSBRK, 0}, {TIOCCBRK, 0}}));
    // A break still on when the port closes ends with it; the lines are not touched.
    QVERIFY(p.port.SetBreak(true));
    QVERIFY(p.port.Close());
    QVERIFY(!recorder.breakOn);
    QVERIFY(!p.port.BreakOn());
    QCOMPARE(recorder.calls.size(), 4);
    QVERIFY(recorder.dtr() && recorder.rts());
    QVERIFY(p.failures.isEmpty());
}

void TestControlLines::kernelSeesTheLinesOnAUart() {
    // A pseudo-terminal has no modem lines; the first UART has, where there is one and this
    // user may open it (root, or the group dialout).
    const QString uart = QStringLiteral("/dev/ttyS0");
    QFile type("/sys/class/tty/ttyS0/type");
    if (!type.open(QIODevice::ReadOnly) || type.readAll().trimmed() == "0" ||
        access(QFile::encodeName(uart).constData(), R_OK | W_OK) != 0)
        QSKIP("no UART this user may open (the pseudo-terminal tests cover the logic)");
    // Its settings are put back afterwards: it may be the system console.
    const int keep = open(QFile::encodeName(uart).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(keep >= 0);
    termios saved{};
    QCOMPARE(tcgetattr(keep, &saved), 0);

    TestFolder folder;
    QDir().mkpath(folder.ports());
    QVERIFY(QFile::link(uart, folder.ports() + "/COM1"));
    TComPort port;
    port.SetPortsFolder(folder.ports().toStdString());
    QList<SystemFailure> failures;
    port.SetFailureHandler([&](const SystemFailure& failure) { failures.append(failure); });
    const ControlLines combinations[] = {
        {false, true}, {true, false}, {false, false}, {true, true}};
    for (const ControlLines& wanted : combinations) {
        QVERIFY(port.SetControlLines(wanted));
        QVERIFY(port.Open(1, 0, 115200, 8, 0, 0));
        int bits = 0;
        const int portFd = descriptorOn(uart, keep);
        QVERIFY(portFd >= 0);
        QCOMPARE(ioctl(portFd, TIOCMGET, &bits), 0);
        QCOMPARE(bool(bits & TIOCM_DTR), wanted.dtr);
        QCOMPARE(bool(bits & TIOCM_RTS), wanted.rts);
        // And at once while open.
        QVERIFY(port.SetControlLines({!wanted.dtr, wanted.rts}));
        QCOMPARE(ioctl(portFd, TIOCMGET, &bits), 0);
        QCOMPARE(bool(bits & TIOCM_DTR), !wanted.dtr);
        QCOMPARE(bool(bits & TIOCM_RTS), wanted.rts);
        QVERIFY(port.SetBreak(true));
        QVERIFY(port.SetBreak(false));
        QVERIFY(port.Close());
    }
    QVERIFY(failures.isEmpty());
    tcsetattr(keep, TCSANOW, &saved);
    close(keep);
}

void TestControlLines::holdersOfABusyDeviceAreNamed() {
    if (QStandardPaths::findExecutable("flock").isEmpty())
        QSKIP("util-linux's flock is not installed");
    LinkedPort p;
    // A second program holds the device locked, as ModemManager or brltty would: one process,
    // "sleep", with the locked descriptor.
    QProcess holder;
    holder.start("/bin/sh", {"-c", "exec 9<>\"$0\" && flock --exclusive 9 && exec sleep 60",
                             p.pty.slavePath()});
    QVERIFY(holder.waitForStarted());
    // Busy once the holder has its lock. An open that comes first is closed again at once,
    // or the holder would wait for the port's own lock.
    const auto busy = [&] {
        if (p.port.Open(1, 0, 9600, 8, 0, 0)) {
            p.port.Close();
            return false;
        }
        return p.failures.last().error == EBUSY;
    };
    QTRY_VERIFY_WITH_TIMEOUT(busy(), 10000);
    const int pid = int(holder.processId());
    const std::vector<DeviceHolder> holders = DeviceHolders(p.pty.slavePath().toStdString());
    QVERIFY(std::find(holders.begin(), holders.end(), DeviceHolder{pid, "sleep"}) != holders.end());
    const SystemFailure& failure = p.failures.last();
    QVERIFY2(QString::fromStdString(failure.note).contains(QString("sleep (process %1)").arg(pid)),
             failure.note.c_str());
    QVERIFY(
        FailureText(failure).startsWith(QString::fromLocal8Bit(strerror(EBUSY)) + " - in use by "));
    QVERIFY(!p.port.IsOpen());
    holder.kill();
    holder.waitForFinished();
    // Free again: it opens, and a failure of another kind names nobody.
    QTRY_VERIFY_WITH_TIMEOUT(p.port.Open(1, 0, 9600, 8, 0, 0), 5000);
    QVERIFY(p.port.Close());
    QVERIFY(!p.port.Open(200, 0, 9600, 8, 0, 0));
    QCOMPARE(p.failures.last().error, ENOENT);
    QVERIFY(p.failures.last().note.empty());
}

void TestControlLines::theLockHolderIsNamedFirst() {
    // The board's own end holds the device open without a lock; the program that took the
    // lock is the one that keeps the port out, and is named first.
    if (QStandardPaths::findExecutable("flock").isEmpty())
        QSKIP("util-linux's flock is not installed");
    PtyPair pty; // this process holds the slave open, as the board's end would
    QProcess holder;
    // A group of its own: flock's child (sleep) goes with it at the end.
    holder.setChildProcessModifier([] { setsid(); });
    holder.start("flock", {"--exclusive", pty.slavePath(), "sleep", "60"});
    QVERIFY(holder.waitForStarted());
    const int pid = int(holder.processId());
    std::vector<DeviceHolder> holders;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            holders = DeviceHolders(pty.slavePath().toStdString());
            return !holders.empty() && holders.front().locks;
        }(),
        10000);
    QCOMPARE(holders.front().pid, pid);
    QCOMPARE(holders.front().name, std::string("flock"));
    QVERIFY(std::any_of(holders.begin(), holders.end(),
                        [](const DeviceHolder& h) { return !h.locks && h.pid == getpid(); }));
    QVERIFY2(DescribeHolders(holders).starts_with("in use by flock (process " +
                                                  std::to_string(pid) + "); also open in "),
             DescribeHolders(holders).c_str());
    holder.kill();
    holder.waitForFinished();
}

void TestControlLines::holdersAreDescribed() {
    QCOMPARE(DescribeHolders({}), std::string());
    QCOMPARE(DescribeHolders({{612, "ModemManager"}}),
             std::string("in use by ModemManager (process 612)"));
    QCOMPARE(DescribeHolders({{612, "ModemManager"}, {700, "brltty"}}),
             std::string("in use by ModemManager (process 612), brltty (process 700)"));
    QCOMPARE(DescribeHolders({{14539, "flock", true}, {14386, "virtual-board"}, {14541, "sleep"}}),
             std::string("in use by flock (process 14539); also open in virtual-board "
                         "(process 14386), sleep (process 14541)"));
    QVERIFY(DeviceHolders("/nonexistent/device").empty());
    QVERIFY(DeviceHolders("/proc/self/status").empty()); // no device
}

void TestControlLines::accessAdviceNamesTheDevicesGroup_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("advised");
    // As dialout's devices are: its members read and write.
    QTest::newRow("the group reads and writes") << 0660 << true;
    // As a pseudo-terminal's group tty: joining it would not let anyone read.
    QTest::newRow("the group only writes") << 0620 << false;
    QTest::newRow("the group only reads") << 0640 << false;
}

void TestControlLines::accessAdviceNamesTheDevicesGroup() {
    // "Permission denied" on a device of a group this user is not in: the box says which, and
    // how to join it, where joining it helps. Root gives a file of its own to the group daemon
    // and the mode of the row; others can only check a file of their own group.
    QFETCH(int, mode);
    QFETCH(bool, advised);
    TestFolder folder;
    const std::string device = (folder.path() + "/device").toStdString();
    QVERIFY(QFile(QString::fromStdString(device)).open(QIODevice::WriteOnly));
    // A device of this process's own group, or none at all, has no advice to give.
    QCOMPARE(DescribeAccess(device), std::string());
    QCOMPARE(DescribeAccess("/nonexistent/device"), std::string());
    if (geteuid() != 0)
        QSKIP("only root can give a file to another group");
    QCOMPARE(chown(device.c_str(), 0, 1), 0);
    QCOMPARE(chmod(device.c_str(), mode_t(mode)), 0);
    const group* daemon = getgrgid(1);
    QVERIFY(daemon);
    const std::string name = daemon->gr_name;
    QCOMPARE(DescribeAccess(device), advised ? "the device belongs to the group " + name +
                                                   ": add yourself to it (sudo usermod -aG " +
                                                   name + " $USER), then log in again"
                                             : std::string());
    QCOMPARE(chown(device.c_str(), 0, 0), 0); // root's own group is no group to join
    QCOMPARE(chmod(device.c_str(), 0660), 0);
    QCOMPARE(DescribeAccess(device), std::string());
}

QTEST_GUILESS_MAIN(TestControlLines)
#include "tst_controllines.moc"
