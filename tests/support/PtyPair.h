// SPDX-License-Identifier: GPL-3.0-or-later
// A pseudo-terminal pair standing in for a serial device, linked as a COM name in a ports folder.
#pragma once

#include <QByteArray>
#include <QString>

class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return masterFd >= 0; }
    int master() const { return masterFd; }
    const QString& slavePath() const { return slave; }

    // Makes `portsFolder`/`comName` a symbolic link to the slave.
    bool linkAs(const QString& portsFolder, const QString& comName) const;
    // Writes bytes for the program to receive.
    bool send(const QByteArray& bytes) const;
    // Bytes the program wrote, waiting up to `timeoutMs` for `expected` of them.
    QByteArray receive(int expected, int timeoutMs = 2000) const;
    // Bytes waiting in the slave's input queue, i.e. sent but not yet read by the program.
    int waitingAtSlave() const;
    // Waits until `count` bytes wait at the slave.
    bool waitForSlave(int count, int timeoutMs = 2000) const;
    // Whether the device's exclusive flag (TIOCEXCL) is set: then only root may open it.
    bool exclusive() const;
    // Closes the master side: the slave hangs up.
    void closeMaster();

  private:
    int masterFd = -1;
    int slaveKeepFd = -1; // keeps the slave alive until the program opens it
    QString slave;
};
