// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a buffer to a file descriptor or a socket, whatever the kernel takes per call.
#pragma once

#include <cstddef>

// What the descriptor is: a socket is written with send(MSG_NOSIGNAL), so that a peer that
// went away fails the write (EPIPE) instead of ending the program with SIGPIPE.
enum class Descriptor { File, Socket };

// Writes `count` bytes, going on after short writes and interrupted calls. Waits only as the
// descriptor does (never when it is non-blocking). Returns 0 when all went out, or the errno
// that stopped it (EAGAIN: a non-blocking descriptor is full for now); `written` tells how
// many went out either way.
int WriteRetrying(int fd, const void* bytes, size_t count, size_t& written,
                  Descriptor kind = Descriptor::File);
