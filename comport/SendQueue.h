// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes handed to a line that it could not take yet, kept in order and written as it takes
// them: the window never waits for a board or a server that stops reading.
#pragma once

#include "PosixWrite.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SendQueue {
  public:
    // Writes what the descriptor takes now and keeps the rest behind what is kept already.
    // Never waits (the descriptor is non-blocking). 0, or the errno of a failed write: then
    // the bytes the line did not take are dropped, and whatever was kept before with them.
    int Send(int fd, Descriptor kind, const uint8_t* bytes, size_t count);
    // Writes what is kept, as far as the descriptor takes it now; never waits. 0 or errno
    // (all kept bytes dropped on a failure).
    int SendKept(int fd, Descriptor kind);
    // Keeps bytes behind what is kept already, without writing now.
    void Keep(const uint8_t* bytes, size_t count) { kept.insert(kept.end(), bytes, bytes + count); }
    // Drops everything kept, at once.
    void Clear();
    size_t Size() const { return kept.size() - head; }
    bool Empty() const { return Size() == 0; }

  private:
    std::vector<uint8_t> kept; // waiting from `head` on
    size_t head = 0;
};
