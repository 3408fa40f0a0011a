// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the first line of a small text file: a ports/ entry or a sysfs attribute.
#include "FirstLine.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string FirstLineOf(const std::string& path) {
    // Without blocking, and only a regular file: a FIFO or a device in the entry's place must
    // not hold the window up, nor a huge file be read whole each time a port list opens.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[kFirstLineLimit];
        size_t used = 0;
        while (used < sizeof buffer) {
            const ssize_t n = read(fd, buffer + used, sizeof buffer - used);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            used += size_t(n);
        }
        text.assign(buffer, used);
    }
    close(fd);
    text.erase(std::min(text.find_first_of("\r\n"), text.size()));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}
