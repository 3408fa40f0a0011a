// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort: the program's one serial port: open, paced write, read (polled, or by a reader
// thread of its own), close. Nothing here waits on a device or a server, except Open of a
// network port (at most 3 s for the connection and 3 s for the server's answers; StartOpen
// has a thread of its own wait instead), its line changes (3 s for an answer) and its close
// (at most 0.5 s).
#pragma once

#include "CheckBytes.h"
#include "ControlLines.h"
#include "SystemError.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PortTransport;
class PortReader;
struct PortReadTap;

// One read of the port's reader thread: the bytes as they came, and when they were read.
struct ReceivedChunk {
    std::vector<uint8_t> bytes;
    uint64_t msTime = 0;  // MonotonicMsTime of the read: what the line pause compares
    int64_t wallMs = 0;   // the same moment in milliseconds since the epoch: arrival times
    uint64_t skipped = 0; // bytes read here and counted, not kept: the owner fell behind
};

class TComPort {
  public:
    TComPort();
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    // Closes (as Close), then opens the port's device or network port, puts the settings
    // into effect and purges both ways; with `purgeInput` false (a board that came back), what
    // the board sent since the device appeared stays to be read. Waits only for a network
    // port (bounds above). False with the failure reported and the port closed; the pacing
    // keeps its old values then.
    bool Open(int portNumber, uint8_t hardwareHandshake, uint32_t baudRate, int dataBits,
              int stopBitsIndex, int parityIndex, bool purgeInput = true);
    // Open as an owner that must not wait does it. A device opens here at once, as Open does
    // (Opened or Failed). A network port's open, its waits and all, goes on on a thread of its
    // own and the call returns Pending at once: `ended` is then called once from that thread
    // when the open is done, either way (at most 3 s for the connection and 3 s for the
    // server's answers, also from a server that answers nothing or reads nothing), unless
    // Close gave it up first; the owner then calls FinishOpen. The caller's thread never
    // waits for any of it. The reader and the line changes asked for meanwhile start with
    // FinishOpen.
    enum class OpenStart { Opened, Failed, Pending };
    OpenStart StartOpen(int portNumber, uint8_t hardwareHandshake, uint32_t baudRate, int dataBits,
                        int stopBitsIndex, int parityIndex, bool purgeInput,
                        std::function<void()> ended);
    // Whether a pending open goes on, or is done and waits for FinishOpen.
    bool Opening() const { return pendingOpen != nullptr; }
    // The pending open's result once it is done: true with the port open, false with the
    // failure reported and the port closed; nothing while it goes on, or with none pending.
    // Never waits.
    std::optional<bool> FinishOpen();
    // Gives up a pending open (its thread lets the line go by itself, without a report), stops
    // the reader (what it read stays to be taken, see TakeEverythingRead), drops what
    // is kept for sending, purges, gives a device its old settings back and lets the line
    // go. The port is closed afterwards in every case; false (reported) when the system's
    // close failed. True and silent on a closed port.
    bool Close();
    // Bytes the last Close of an open port dropped that had not gone out yet: kept by the port or,
    // on a device, still in the kernel's output queue (as far as the kernel tells: a
    // pseudo-terminal tells only what the port kept). What a network port's socket held
    // may still reach the server and is not counted.
    uint64_t DroppedByLastClose() const { return droppedByLastClose; }
    // The same, once: the next call gives 0 until another close drops something.
    uint64_t TakeDroppedByLastClose() { return std::exchange(droppedByLastClose, 0); }
    bool IsOpen() const { return hPort != nullptr; }
    // The baud rate the last successful open put into effect: what the pacing goes by.
    uint32_t BaudRate() const { return baudRate; }
    // Sends what is kept as far as the line takes it now, then tells whether a new write may
    // start: nothing is kept or queued for output and the pacing time has passed. Never waits.
    // False on a closed port (silently) or a failure (reported).
    bool CanSend();
    // Reads up to `largestCount` bytes that wait on the line. Never waits; 0 when closed,
    // when nothing waits, on a failure (reported), or while a reader thread runs (its bytes
    // come with TakeReceived). Bytes beyond the count wait for the next call.
    uint32_t Read(uint8_t* buffer, uint32_t largestCount);

    // With a handler, every open starts a reader thread that waits in the kernel for received
    // bytes and keeps each read with its time, so that nothing the owner does can make the
    // line's small queue overflow; without one (the default) Read asks the line itself.
    // Setting it while open starts or stops the reader at once; what a stopped reader kept
    // stays to be taken, before anything a later reader reads. The handler is called from the
    // reader's thread, without waiting, when something comes while nothing waited to be taken.
    void SetReceivedHandler(std::function<void()> handler);
    bool Reading() const { return reader != nullptr; }
    // Whether the reader kept anything to take, or a failure that ended its reading.
    bool ReceivedWaiting() const;
    // Whether it kept bytes to take (a failure alone does not count).
    bool ReceivedDataWaiting() const;
    // Moves what the reader kept, oldest first, into `into` while the bytes moved stay
    // within `largestCount` (one read larger than that moves whole). Once everything before
    // it was taken, a failure that ended the reading is reported, at every call as a lasting
    // fault is. Never waits but for the hand-over. Without `wakeOnNextRead` the handler is not
    // called for what comes next, until a take asks for it again: an owner that comes back
    // on its own while a stream comes is not woken for each read.
    void TakeReceived(std::deque<ReceivedChunk>& into, size_t largestCount,
                      bool wakeOnNextRead = true);
    // Moves everything read so far, oldest first, into `into`: what a stopped reader kept and
    // what the running one has. Reports nothing (a failure waits for TakeReceived). What
    // must come after everything read until now (a command's log line, a failure, OFF) asks
    // for this first. Never waits but for the hand-over.
    void TakeEverythingRead(std::deque<ReceivedChunk>& into, bool wakeOnNextRead = true);
    // Told of every read of the reader thread, in order, from that thread and at once (also
    // of bytes past kKeptLimit): what must have every byte, a raw log, even while the owner
    // is held. Must not wait. Cleared, it is never called again once this returns.
    using ReadTap = std::function<void(const uint8_t* bytes, size_t count)>;
    void SetReadTap(ReadTap tap);
    // Bytes the reader keeps for the owner at most (five minutes at 3,000,000 baud); what
    // comes past that is counted in ReceivedChunk::skipped.
    static constexpr size_t kKeptLimit = 96u << 20;
    // Milliseconds until CanSend may answer otherwise without any call in between (the
    // pacing time passes, bytes written leave a queue); nothing when only a call changes it.
    std::optional<uint64_t> MsUntilSendCheck() const;
    // The paced write: refused (false, silently, nothing sent) unless CanSend. Otherwise the
    // port takes all bytes at once, writes what the line takes now and keeps the rest for the
    // next passes; the pacing time moves on by eleven bit periods a byte. False (reported) on
    // a failure, none of the bytes kept then.
    bool Write(const uint8_t* bytes, uint32_t count);

    // Command sends: the count of bytes the port took (check included), 0 when it took none,
    // nothing when the text is no valid command. A flag of 1 adds the check `kind` after the
    // command's bytes (CheckBytes.h); any other adds nothing. Never wait, as Write.
    std::optional<int32_t> SendText(const char* text, uint8_t checkByteFlag,
                                    CheckKind kind = CheckKind::Xor);
    std::optional<int32_t> SendHex(const char* text, uint8_t checkByteFlag,
                                   CheckKind kind = CheckKind::Xor);

    // DTR and RTS as the window's boxes say; both raised until told otherwise, and kept across
    // Close. Each open raises both and then drops those cleared here, before the first byte
    // is read (on a network port the open waits for the server's answers). While open, a
    // change takes effect at once; a network port asks its server and goes on, and a change
    // the server refuses, or leaves unanswered for 3 s, is reported at a later CanSend, the
    // line and the wanted state as the server last confirmed them, and told to the refusal
    // handler. False,
    // with the failure reported, when a line could not be changed; the port stays open and
    // the line as it was.
    bool SetControlLines(ControlLines lines);
    ControlLines WantedControlLines() const { return wantedLines; }
    // Starts or ends a break on the open port at once; the caller times it, so nothing here
    // waits for its length (a network port's answer is checked as a line change's is).
    // False when closed, or with the failure reported. Close ends a break still on.
    bool SetBreak(bool on);
    bool BreakOn() const { return breakOn; }

    // Called at the moment a system call fails, with the call and its errno. The handler may
    // run an event loop (a message box) and even close this port: every caller re-checks.
    using FailureHandler = std::function<void(const SystemFailure&)>;
    void SetFailureHandler(FailureHandler handler) { failureHandler = std::move(handler); }
    // Told, after the failure's report, of a line change the far end refused later, once the
    // line is settled (see RefusedChange).
    using RefusedHandler = std::function<void(const RefusedChange&)>;
    void SetRefusedHandler(RefusedHandler handler) { refusedHandler = std::move(handler); }

    // Told of every command the port took: its bytes, check included.
    using SentObserver = std::function<void(const uint8_t* bytes, uint32_t count)>;
    void SetSentObserver(SentObserver observer) { sentObserver = std::move(observer); }

    // Where COM names are looked up before the fixed device table.
    void SetPortsFolder(const std::string& folder) { portsFolder = folder; }
    const std::string& PortsFolder() const { return portsFolder; }

    // The largest command; the buffer that holds it has room for its longest check too.
    static constexpr int kParseLimit = 65536;

    struct LineRequest; // what an open asks for

  private:
    template <typename Parser>
    std::optional<int32_t> Send(Parser parse, const char* text, uint8_t flag, CheckKind kind);

    uint64_t readyAt = 0; // GetMsTime before which no write starts
    uint32_t baudRate = 0;
    // The port handle: what carries the bytes, a device or a network connection; the port
    // never asks which.
    std::unique_ptr<PortTransport> hPort;
    std::string portsFolder;
    FailureHandler failureHandler;
    RefusedHandler refusedHandler;
    SentObserver sentObserver;

    void ReportFailure() const;

    // Held around every call into hPort: the reader thread calls it too.
    mutable std::mutex transportLock;
    std::function<void()> receivedHandler;
    std::shared_ptr<PortReadTap> readTap; // shared with each reader
    std::unique_ptr<PortReader> reader;
    // What a stopped reader had read and nobody took yet: taken before a later reader's reads.
    std::deque<ReceivedChunk> leftover;
    uint64_t droppedByLastClose = 0;
    void StartReader();
    void StopReader();

    ControlLines wantedLines;  // as the window's boxes say
    ControlLines appliedLines; // as the open port has them
    bool breakOn = false;
    bool PutControlLines();

    struct PendingOpen; // shared with the thread that opens
    std::shared_ptr<PendingOpen> pendingOpen;
    // The newest open started on a thread, under way, given up or done: the next one waits
    // for its thread to let its connection go first.
    std::shared_ptr<PendingOpen> lastOpen;
    struct OpenedLine;
    LineRequest MakeRequest(int portNumber, uint8_t hardwareHandshake, uint32_t baud, int dataBits,
                            int stopBitsIndex, int parityIndex, bool purgeInput) const;
    // Opens on the caller's thread, waiting as the line does.
    bool OpenHere(const LineRequest& request, uint32_t baud);
    bool TakeOpenedLine(OpenedLine opened, uint32_t baud);
    void GiveUpOpen();
    void TakeBack(const std::vector<RefusedChange>& refused);
};
