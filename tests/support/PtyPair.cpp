// SPDX-License-Identifier: GPL-3.0-or-later
// openpty-based stand-in for a serial line.
#include "PtyPair.h"

#include "PosixWrite.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Opens a pseudo-terminal pair and lets a test play the device at the master end while the program
// opens the slave through a symbolic link. Sending and receiving go through the master; the queue
// length and the exclusive flag are read through a slave descriptor held open for the object's
// lifetime. When no pair can be opened, both descriptors stay -1 and isValid() is false.
PtyPair::PtyPair() {
    int slaveFd = -1;
    char name[256] = {};
    if (openpty(&masterFd, &slaveFd, name, nullptr, nullptr) != 0) {
        masterFd = -1;
        return;
    }
    termios raw{};
    tcgetattr(slaveFd, &raw);
    // Raw mode passes bytes through unchanged: no echo, no newline translation, no waiting for a
    // full line before input counts as readable.
    cfmakeraw(&raw);
    tcsetattr(slaveFd, TCSANOW, &raw);
    slave = QString::fromLocal8Bit(name);
    slaveKeepFd = slaveFd;
    fcntl(masterFd, F_SETFD, FD_CLOEXEC);
    fcntl(slaveFd, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
    if (slaveKeepFd >= 0)
        close(slaveKeepFd);
    closeMaster();
}

bool PtyPair::linkAs(const QString& portsFolder, const QString& comName) const {
    QDir().mkpath(portsFolder);
    const QString link = portsFolder + QLatin1Char('/') + comName;
    // QFile::link() does not replace an existing entry, so an earlier link goes first.
    QFile::remove(link);
    return QFile::link(slave, link);
}

bool PtyPair::send(const QByteArray& bytes) const {
    size_t written = 0;
    return WriteRetrying(masterFd, bytes.constData(), size_t(bytes.size()), written) == 0;
}

QByteArray PtyPair::receive(int expected, int timeoutMs) const {
    QByteArray got;
    while (got.size() < expected) {
        pollfd p{masterFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = read(masterFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

int PtyPair::waitingAtSlave() const {
    int n = 0;
    return ioctl(slaveKeepFd, FIONREAD, &n) == 0 ? n : -1;
}

bool PtyPair::waitForSlave(int count, int timeoutMs) const {
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        if (waitingAtSlave() >= count)
            return true;
        usleep(5000);
    }
    return false;
}

bool PtyPair::exclusive() const {
    int flag = 0;
    return ioctl(slaveKeepFd, TIOCGEXCL, &flag) == 0 && flag != 0;
}

void PtyPair::closeMaster() {
    if (masterFd >= 0)
        close(masterFd);
    // Lets the destructor call this again after a test has hung up.
    masterFd = -1;
}
