// POSIX implementation of the port layer over a tty file descriptor.
#include "SerialDevice.h"

#include "SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace SerialDevice {
namespace {
bool fail(int error) {
    SetLastSystemError(error);
    return false;
}
} // namespace

int OpenExclusive(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastSystemError(errno);
        return -1;
    }
    auto refuse = [fd](int error, bool exclusive) {
        if (exclusive)
            ioctl(fd, TIOCNXCL);
        close(fd);
        SetLastSystemError(error);
        return -1;
    };
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(errno == EWOULDBLOCK ? EBUSY : errno, false);
    if (!isatty(fd))
        return refuse(ENOTTY, false);
    if (ioctl(fd, TIOCEXCL) != 0)
        return refuse(errno, false);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(errno, true);
    return fd;
}

bool Configure(int fd, const LineSettings& settings) {
    RawTermios raw;
    if (int error = BuildRawTermios(settings, raw))
        return fail(error);
    if (int error = ApplyRawTermios(fd, raw))
        return fail(error);
    // A device without modem lines (a pseudo-terminal) has nothing to raise.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail(errno);
    return true;
}

bool Purge(int fd) {
    if (tcflush(fd, TCIOFLUSH) != 0)
        return fail(errno);
    return true;
}

bool QueueCounts(int fd, uint32_t& inQueue, uint32_t& outQueue) {
    int in = 0, out = 0;
    if (ioctl(fd, FIONREAD, &in) != 0)
        return fail(errno);
    if (ioctl(fd, TIOCOUTQ, &out) != 0)
        return fail(errno);
    inQueue = uint32_t(in < 0 ? 0 : in);
    outQueue = uint32_t(out < 0 ? 0 : out);
    return true;
}

bool ReadWaiting(int fd, uint8_t* buffer, uint32_t count, uint32_t& bytesRead) {
    bytesRead = 0;
    while (bytesRead < count) {
        const ssize_t n = read(fd, buffer + bytesRead, count - bytesRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0) // hung up between the count and the read
            return bytesRead > 0 || fail(EIO);
        bytesRead += uint32_t(n);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* bytes, uint32_t count) {
    uint32_t written = 0;
    while (written < count) {
        const ssize_t n = write(fd, bytes + written, count - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        written += uint32_t(n);
    }
    return true;
}

bool CloseExclusive(int fd) {
    // The exclusive flag belongs to the device, not to our descriptor: left set, it would
    // lock out everyone but root while another process still holds the device open.
    ioctl(fd, TIOCNXCL);
    return CloseFd(fd);
}

bool CloseFd(int fd) {
    if (close(fd) != 0 && errno != EINTR)
        return fail(errno);
    return true;
}

int CreateEventFd() {
    const int fd = eventfd(0, EFD_CLOEXEC);
    if (fd < 0)
        SetLastSystemError(errno);
    return fd;
}

} // namespace SerialDevice
