// SPDX-License-Identifier: GPL-3.0-or-later
// A board on the far side of a pseudo-terminal, linked into a ports folder as a COM name.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class Board {
  public:
    ~Board();
    // Opens the pair and links `portsFolder`/`comName` to its slave, making the folder when
    // missing. Fails (with the reason in `error`) when the folder or the name is taken.
    bool Open(const std::string& portsFolder, const std::string& comName, std::string& error);
    const std::string& Device() const { return device; }
    const std::string& Link() const { return link; }

    // Waits until a program opens the port (it sets a baud rate on the line).
    bool WaitForOpen(int timeoutMs, const std::atomic<bool>& stop);
    // The baud rate the program set, 0 before it opened the port.
    uint32_t LineBaud() const;

    // Sends at `bytesPerSecond`; bytes the receiver's queue cannot take are dropped, as on a
    // real line, and counted. `source(index)` gives the byte at each position.
    template <typename Source>
    void Stream(Source source, uint64_t total, double bytesPerSecond,
                const std::atomic<bool>& stop);
    // Receives for up to `timeoutMs` (or until `stop`, or until `enough` bytes were received
    // in all), echoing back when asked.
    void Serve(bool echo, int timeoutMs, const std::atomic<bool>& stop, size_t enough = SIZE_MAX);
    // Bytes waiting from the program, up to `maximum`, within `timeoutMs`.
    std::string Receive(size_t maximum, int timeoutMs);
    bool Send(const std::string& bytes);

    uint64_t sent = 0;
    uint64_t dropped = 0;
    std::string received;

  private:
    bool WriteSome(const char* bytes, size_t count);

    int master = -1;
    int slave = -1;
    std::string device;
    std::string link;
};

#include "BoardStream.h"
