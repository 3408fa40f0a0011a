// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's ser2net in front of a pseudo-terminal, on loopback ports of its own: the network
// serial server that tests reach through "rfc2217://" and "tcp://" entries.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class Ser2Net {
  public:
    // Serves `device` as RFC 2217 on one port and as plain TCP on another; started at once.
    explicit Ser2Net(const QString& device);
    ~Ser2Net();
    bool isRunning() const { return process.state() == QProcess::Running && ready; }
    // Stops the server, as a crash or a pulled cable would end the connection.
    void stop();
    // Starts it again after a stop, on the same ports; whether it listens again.
    bool start();

    QString rfc2217Address() const;
    QString tcpAddress() const;
    // A loopback port where nothing listens.
    static int unusedPort();

  private:
    QTemporaryDir dir;
    QProcess process;
    int telnetPort = 0;
    int rawPort = 0;
    bool ready = false;
};
