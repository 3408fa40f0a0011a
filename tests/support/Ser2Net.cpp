// SPDX-License-Identifier: GPL-3.0-or-later
// Starts ser2net with a YAML configuration in a temporary folder and waits for it to listen.
#include "Ser2Net.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Whether a loopback TCP port is listening, from the kernel's table (no connection made: a
// connection would make ser2net open the device).
bool listening(int port) {
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The table gives ports as four upper-case hex digits: 8080 is looked up as 1F90, 80 as 0050.
    const QByteArray local = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address and port, field 3 the socket's state, where 0A means
        // listening. The size check skips the empty piece after the last newline.
        if (fields.size() > 3 && fields[1].endsWith(':' + local) && fields[3] == "0A")
            return true;
    }
    return false;
}
} // namespace

int Ser2Net::unusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel choose; closing the socket then leaves a port where
    // nothing listens.
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

Ser2Net::Ser2Net(const QString& device) {
    // Chosen once here, so that a restart serves the addresses already handed out.
    telnetPort = unusedPort();
    rawPort = unusedPort();
    // Searches the listed folders instead of PATH, which often lacks the sbin ones for ordinary
    // users.
    const QString program =
        QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    if (program.isEmpty()) {
        QTest::qFail("ser2net is not installed (scripts/install-deps.sh installs it)", __FILE__,
                     __LINE__);
        return;
    }
    const QString connector = "serialdev," + device + ",9600n81,local";
    QFile config(dir.filePath("ser2net.yaml"));
    config.open(QIODevice::WriteOnly);
    // The device text is filled in last, so a percent sign in it cannot be taken for a place
    // marker; %3 is replaced in both connections.
    config.write(QStringLiteral("%YAML 1.1\n---\n"
                                "connection: &rfc2217\n"
                                "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                "  connector: %3\n"

                                "connection: &raw\n"
                                "  accepter: tcp,127.0.0.1,%2\n"
                                "  connector: %3\n")
                     .arg(telnetPort)
                     .arg(rawPort)
                     .arg(connector)
                     .toUtf8());
    config.close();
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProgram(program);
    // With -n the server stays in the foreground, so the process watched and stopped here is the
    // server itself.
    process.setArguments({"-n", "-c", config.fileName(), "-P", dir.filePath("ser2net.pid")});
    start();
}

bool Ser2Net::start() {
    // Keeps isRunning() false during a restart until both ports listen.
    ready = false;
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    for (int waited = 0; waited < 5000; waited += 10) {
        if (listening(telnetPort) && listening(rawPort)) {
            ready = true;
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

Ser2Net::~Ser2Net() {
    stop();
}

void Ser2Net::stop() {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Two seconds to end on SIGTERM, then SIGKILL; waiting again lets the process be gone before a
    // restart.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString Ser2Net::rfc2217Address() const {
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort);
}

QString Ser2Net::tcpAddress() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort);
}
