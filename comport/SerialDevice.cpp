// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX implementation of the port layer over a tty file descriptor.
#include "SerialDevice.h"

#include "SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
int kernelLineIoctl(int fd, unsigned long request, int* bits) {
    return ioctl(fd, request, bits);
}
LineIoctl lineIoctl = kernelLineIoctl;
} // namespace

void SetLineIoctlForTests(LineIoctl call) {
    lineIoctl = call ? call : kernelLineIoctl;
}

namespace SerialDevice {
namespace {
bool fail(const char* call, int error) {
    SetLastSystemFailure(call, error);
    return false;
}

// A pseudo-terminal answers the modem calls with ENOTTY (some drivers with EINVAL): it has no
// lines, so there is nothing to change.
bool noSuchLine(int error) {
    return error == ENOTTY || error == EINVAL;
}
} // namespace

int OpenExclusive(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastSystemFailure("open", errno);
        return -1;
    }
    auto refuse = [fd](const char* call, int error, bool exclusive) {
        if (exclusive)
            ioctl(fd, TIOCNXCL);
        close(fd);
        SetLastSystemFailure(call, error);
        return -1;
    };
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse("flock", errno == EWOULDBLOCK ? EBUSY : errno, false);
    if (!isatty(fd))
        return refuse("isatty", ENOTTY, false);
    if (ioctl(fd, TIOCEXCL) != 0)
        return refuse("ioctl(TIOCEXCL)", errno, false);
    // The descriptor stays non-blocking: a board that stops reading must never hold a write.
    return fd;
}

bool Configure(int fd, const LineSettings& settings) {
    RawTermios raw;
    if (int error = BuildRawTermios(settings, raw))
        return fail("line settings", error);
    if (int error = ApplyRawTermios(fd, raw))
        return fail("ioctl(TCSETS2)", error);
    // A device without modem lines (a pseudo-terminal) has nothing to raise.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail("ioctl(TIOCMBIS)", errno);
    return true;
}

bool Purge(int fd) {
    if (tcflush(fd, TCIOFLUSH) != 0)
        return fail("tcflush", errno);
    return true;
}

bool InputQueueCount(int fd, uint32_t& inQueue) {
    int in = 0;
    if (ioctl(fd, FIONREAD, &in) != 0)
        return fail("ioctl(FIONREAD)", errno);
    inQueue = uint32_t(in < 0 ? 0 : in);
    return true;
}

bool OutputQueueCount(int fd, uint32_t& outQueue) {
    int out = 0;
    if (ioctl(fd, TIOCOUTQ, &out) != 0)
        return fail("ioctl(TIOCOUTQ)", errno);
    outQueue = uint32_t(out < 0 ? 0 : out);
    return true;
}

bool ReadWaiting(int fd, uint8_t* buffer, uint32_t count, uint32_t& bytesRead) {
    bytesRead = 0;
    while (bytesRead < count) {
        const ssize_t n = read(fd, buffer + bytesRead, count - bytesRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true; // fewer than counted: the rest comes with the next read
        if (n < 0)
            return fail("read", errno);
        if (n == 0) // hung up between the count and the read
            return bytesRead > 0 || fail("read", EIO);
        bytesRead += uint32_t(n);
    }
    return true;
}

bool SetModemLine(int fd, ControlLine line, bool raised) {
    int bits = line == ControlLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
    if (lineIoctl(fd, raised ? TIOCMBIS : TIOCMBIC, &bits) != 0 && !noSuchLine(errno))
        return fail(raised ? "ioctl(TIOCMBIS)" : "ioctl(TIOCMBIC)", errno);
    return true;
}

bool SetBreak(int fd, bool on) {
    // TIOCSBRK and TIOCCBRK return at once, unlike tcsendbreak, which waits out the break.
    if (lineIoctl(fd, on ? TIOCSBRK : TIOCCBRK, nullptr) != 0 && !noSuchLine(errno))
        return fail(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", errno);
    return true;
}

bool CloseExclusive(int fd) {
    // The exclusive flag belongs to the device, not to our descriptor: left set, it would
    // lock out everyone but root while another process still holds the device open.
    ioctl(fd, TIOCNXCL);
    if (close(fd) != 0 && errno != EINTR)
        return fail("close", errno);
    return true;
}

} // namespace SerialDevice
