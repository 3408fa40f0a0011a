// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole buffer to a file descriptor, whatever the kernel takes per call.
#pragma once

#include <cstddef>

// Writes `count` bytes, going on after short writes and interrupted calls. Returns 0 when all
// went out, or the errno that stopped it (EAGAIN: a non-blocking descriptor is full);
// `written` tells how many went out either way.
int WriteRetrying(int fd, const void* bytes, size_t count, size_t& written);
