// SPDX-License-Identifier: GPL-3.0-or-later
// The one write loop of the program and its tools.
#include "PosixWrite.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

int WriteRetrying(int fd, const void* bytes, size_t count, size_t& written, Descriptor kind) {
    const auto* data = static_cast<const char*>(bytes);
    written = 0;
    while (written < count) {
        const ssize_t n = kind == Descriptor::Socket
                              ? send(fd, data + written, count - written, MSG_NOSIGNAL)
                              : write(fd, data + written, count - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EWOULDBLOCK ? EAGAIN : errno;
        if (n == 0)
            return EIO; // nothing taken and no reason given: never loop on it
        written += size_t(n);
    }
    return 0;
}
