// SPDX-License-Identifier: GPL-3.0-or-later
// The port object's one view of a line, whatever carries it: a serial device (a tty) or a
// port behind a serial-to-network server. Each operation records a failure with
// SetLastSystemFailure and returns false. Only the open of a network port and its close wait,
// each within the bound stated here; everything else returns at once.
#pragma once

#include "ControlLines.h"
#include "TermiosSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PortTransport {
  public:
    virtual ~PortTransport() = default;
    // Puts the line settings into effect. A device: at once. A network port: asks the server
    // and checks its answers, waiting for them within the open's one bound (kAnswerWait from
    // the connection). On a failure the line may be half set: the caller closes it.
    virtual bool Configure(const LineSettings& settings) = 0;
    // Discards what waits both ways: bytes kept for sending, the kernel's queues and, on a
    // network port, the server's buffers (when the server took all that was sent; else the
    // close resets the connection). Waits only while a network port opens (for the server's
    // answer, within the open's bound); never once it is open or after a failure.
    virtual bool Purge() = 0;
    // Data bytes that wait to be read. Never waits; the count is unchanged on a failure.
    virtual bool InputQueueCount(uint32_t& inQueue) = 0;
    // Bytes not gone out yet: those kept for sending and those the kernel still holds.
    // Never waits; the count is unchanged on a failure.
    virtual bool OutputQueueCount(uint32_t& outQueue) = 0;
    // Bytes written that a close now would keep from the line: those kept for sending and,
    // on a device, the kernel's output queue that the purge discards. Never waits.
    virtual bool UnsentAtClose(uint32_t& unsent) { return OutputQueueCount(unsent); }
    // Reads up to `count` data bytes that are already waiting. Never waits.
    virtual bool ReadWaiting(uint8_t* buffer, uint32_t count, uint32_t& bytesRead) = 0;
    // Hands bytes to the line: what it cannot take now is kept, behind what is kept already,
    // for SendKept. Never waits. On a failure none of these bytes is kept.
    virtual bool Write(const uint8_t* bytes, uint32_t count) = 0;
    // Writes what is kept, as far as the line takes it now. Never waits. A network port
    // fails (ETIMEDOUT) once its server took nothing for kStallLimitMs while bytes waited.
    virtual bool SendKept() = 0;
    // Raises or drops DTR or RTS. A device: at once. A network port, while it opens: asks the
    // server and waits at most kAnswerWait (3 s) for its answer, also from a server that never
    // answers or stops reading; a missing or wrong answer fails the change and leaves the
    // connection as it was. Once AnswerLater was called it asks and returns at once: the
    // answer is checked as it comes, and a wrong one, or none within kAnswerWait, comes back
    // from TakeRefusedChanges. Opening leaves both raised.
    virtual bool SetControlLine(ControlLine line, bool raised) = 0;
    // Starts or ends a break, as SetControlLine does; whoever starts one times it.
    virtual bool SetBreak(bool on) = 0;
    // The port is open: line changes no longer wait for the far end's answer.
    virtual void AnswerLater() {}
    // The changes refused since the last call, oldest first. Never waits.
    virtual std::vector<RefusedChange> TakeRefusedChanges() { return {}; }
    // The descriptor that poll() finds readable when data may have come: the device or the
    // socket. Data already read from it but not taken by ReadWaiting is not announced.
    virtual int PollDescriptor() const = 0;
    // Whether bytes written may still be on their way out (kept here or in the kernel's
    // queue), or a line change waits for its answer: while they may, OutputQueueCount and
    // TakeRefusedChanges must be asked again.
    virtual bool MayHoldOutput() const = 0;
    // Drops what is kept and lets the line go; the object is done afterwards, whatever the
    // result. A device gets back the settings it had before the open, at once. A network
    // port waits at most kCloseWait for the server to end the connection too, and not at all
    // after a failure or while the server reads nothing.
    virtual bool Close() = 0;
};

// Opens what a resolved port name stands for: a network address ("rfc2217://", "tcp://",
// in any case, after leading blanks) or a device path. Null when that fails, with the
// failure recorded and nothing left open. A network port's waits, until AnswerLater, end in a
// failure (ECANCELED) as soon as `cancelFd` (when >= 0) is readable: an open given up.
// Thread: the open's own (TComPort::StartOpen), or a caller that may wait (TComPort::Open, a
// test); never the window's. Longest: a device at once; a network port the resolver's time,
// kConnectWait (3 s) for the connection and kAnswerWait (3 s) for the answers, also from a
// server that never answers or stops reading, and no more once `cancelFd` is readable.
std::unique_ptr<PortTransport> OpenTransport(const std::string& resolvedName, int cancelFd = -1);

// The transports themselves. A device opens at once. A network port waits, on the caller's
// thread (one of its own when the window switches ON), at most kConnectWait for the connection
// (plus the resolver's own time for a host name) and kAnswerWait more for the server's answers,
// Configure's and the opening Purge's included. Within that bound it first listens for a refusal,
// saying nothing: a plain TCP port for kRefusalWatch (0.1 s); an RFC 2217 server up to 0.1 s for
// its first words and 0.1 s after them, so at most 0.2 s.
std::unique_ptr<PortTransport> OpenTtyTransport(const std::string& devicePath);
std::unique_ptr<PortTransport> OpenNetworkTransport(const std::string& address, int cancelFd = -1);
