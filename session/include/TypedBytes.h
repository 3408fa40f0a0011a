// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes typed or pasted at a terminal, on their way to the board in the order they came.
#pragma once

#include "SendSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>

class TComPort;

// The window's thread; nothing here waits. A pass hands the port at most kPiece bytes when the
// line is free: a long paste goes out paced, a piece at a time, and the line's other senders
// (a file, a repeat) keep their turns.
class TypedBytes : public SendSource {
  public:
    static constexpr qsizetype kPiece = 4096;
    // `counted` is told of each piece the port took (the Send counter).
    TypedBytes(TComPort& port, std::function<void(uint64_t)> counted)
        : port(port), counted(std::move(counted)) {}
    // After what waits already. Nothing while the port is closed: a key typed while OFF is not
    // sent at the next switch-on.
    void Add(QByteArrayView bytes);
    qsizetype Waiting() const { return waiting.size() - sentUpTo; }
    // What waits is not sent (the port closes).
    void Drop();
    bool Step(bool lineFree) override;

  private:
    TComPort& port;
    std::function<void(uint64_t)> counted;
    QByteArray waiting;
    qsizetype sentUpTo = 0; // the bytes of `waiting` before this went already
};
