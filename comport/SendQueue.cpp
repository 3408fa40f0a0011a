// SPDX-License-Identifier: GPL-3.0-or-later
// The send queue of a line: what the kernel cannot take now waits here for the next pass.
#include "SendQueue.h"

#include <cerrno>

int SendQueue::Send(int fd, Descriptor kind, const uint8_t* bytes, size_t count) {
    if (!Empty()) {
        kept.insert(kept.end(), bytes, bytes + count);
        return SendKept(fd, kind);
    }
    size_t written = 0;
    const int error = WriteRetrying(fd, bytes, count, written, kind);
    if (error != 0 && error != EAGAIN)
        return error;
    Clear();
    kept.assign(bytes + written, bytes + count);
    return 0;
}

int SendQueue::SendKept(int fd, Descriptor kind) {
    if (Empty())
        return 0;
    size_t written = 0;
    const int error = WriteRetrying(fd, kept.data() + head, Size(), written, kind);
    head += written;
    if (error != 0 && error != EAGAIN) {
        Clear();
        return error;
    }
    if (Empty()) {
        Clear();
    } else if (head >= kept.size() / 2) {
        kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(head));
        head = 0;
    }
    return 0;
}

void SendQueue::Clear() {
    kept.clear();
    kept.shrink_to_fit(); // a command of 64 KB need not stay allocated
    head = 0;
}
