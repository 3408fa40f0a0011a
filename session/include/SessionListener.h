// SPDX-License-Identifier: GPL-3.0-or-later
// What a port's session tells those that listen to it besides the lines (a window, a log, a
// script): one interface, where each call may do nothing.
#pragma once

#include "ControlLines.h"
#include "SystemError.h"

#include <QtGlobal>
#include <cstdint>
#include <exception>

// The window's thread; a listener must not wait. It may call the session back, and even
// close its port: the session checks again after each call.
class SessionListener {
  public:
    virtual ~SessionListener() = default;
    // The port reported a failure, at the moment of the failed call.
    virtual void Failed(const SystemFailure& failure) { (void)failure; }
    // A line change the far end refused later (see RefusedChange), after its failure.
    virtual void LineRefused(const RefusedChange& change) { (void)change; }
    // Bytes read not by the port's reader (a pass with no reader reads the line itself): what a
    // reader's tap hears of its reads.
    virtual void ReadHere(const uint8_t* bytes, uint32_t count) { (void)bytes, (void)count; }
    // The port took a command (its bytes, check included); what was read before it has been
    // handed to the stream when the view shows sent commands, and is not shown yet otherwise.
    virtual void CommandSent(const uint8_t* bytes, uint32_t count) { (void)bytes, (void)count; }
    // A read as it goes to the receive stream, in the order read (a terminal's screen draws
    // from these); `arrivalMs` when it was read (milliseconds since the epoch).
    virtual void ReadShown(const uint8_t* bytes, uint32_t count, qint64 arrivalMs) {
        (void)bytes, (void)count, (void)arrivalMs;
    }
    // The received count grew.
    virtual void ReceivedCounted() {}
    // A pass looked at the sender: whether a command may go may have changed.
    virtual void SenderLooked() {}
    // A pulse or a break ended: the lines are as the session's lines say again.
    virtual void LinesSettled() {}
    // A pass that ran by itself ended with `error` thrown: the next pass comes as soon as the
    // loop turns, so that a fault of one pass loses nothing of the next.
    virtual void PassFailed(std::exception_ptr error) { (void)error; }
};
