// SPDX-License-Identifier: GPL-3.0-or-later
// A port behind a serial-to-network server as the port object's line: a TCP connection,
// with Telnet and its Com Port option (RFC 2217) for "rfc2217://" and plain bytes for "tcp://".
#include "MsTime.h"
#include "NetworkPort.h"
#include "PortTransport.h"
#include "SendQueue.h"
#include "ServerProbe.h"
#include "SystemError.h"
#include "TelnetCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <initializer_list>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

// The window waits on these while a port switches on: it is single-threaded (see the README).
constexpr std::chrono::milliseconds kConnectWait{3000};
// One bound for all of the server's answers while switching on, counted from the connection.
constexpr std::chrono::milliseconds kAnswerWait{3000};
// How long a server is watched for a refusal before the client says anything: a plain TCP
// port after connecting; an RFC 2217 server until its first words, and again after them.
constexpr std::chrono::milliseconds kRefusalWatch{100};
// How long a close waits for the server to end the connection too: OFF is answered within it.
constexpr std::chrono::milliseconds kCloseWait{400};
// Decoded data kept here before the socket is read no further: the kernel queues the rest.
constexpr size_t kLocalQueueLimit = 65536;
// Bytes read from the socket in one call at most: a server that floods cannot hold a pass.
constexpr size_t kPumpLimit = 65536;
// Answers to the server's option requests are dropped while this much waits to be sent: a
// server that asks and asks without reading cannot make the client's memory grow. (The
// largest command takes 131074 bytes with every 0xFF doubled; it always fits behind them.)
constexpr size_t kSendQueueLimit = 262144;

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// RFC 2217's codes for the line settings: parity none, odd, even, mark, space are 1 to 5;
// stop sizes 1, 1.5 and 2 are 1, 3 and 2.
uint8_t parityCode(const LineSettings& s) {
    return uint8_t(s.parityIndex + 1);
}

uint8_t stopCode(const LineSettings& s) {
    static constexpr uint8_t codes[] = {1, 3, 2};
    return codes[s.stopBitsIndex];
}

class NetworkTransport final : public PortTransport {
  public:
    NetworkTransport(int fd, bool telnet, int cancelFd)
        : fd(fd), cancelFd(cancelFd), telnet(telnet), answerDeadline(Clock::now() + kAnswerWait),
          lastProgressMs(GetMsTime()) {}
    ~NetworkTransport() override {
        if (fd >= 0)
            close(fd);
    }

    // Binary both ways and the Com Port option: asked for at once, answered within the
    // open's bound.
    bool Negotiate() {
        if (!telnet)
            return WatchForRefusal();
        // A server starts its own negotiation at once, and one that refuses (ser2net's "Port
        // already in use") says so just after it and closes. Nothing of ours, not even an
        // answer to its requests, goes out until a watch after its first words: a close with
        // our bytes unread in its socket is a reset, which throws away words it has not sent
        // yet.
        holdAnswers = true;
        if (WaitUntil(std::min(answerDeadline, Clock::now() + kRefusalWatch),
                      [&] { return heardFromServer; }) == Wait::Failed)
            return false;
        if (heardFromServer && WaitUntil(std::min(answerDeadline, Clock::now() + kRefusalWatch),
                                         [] { return false; }) == Wait::Failed)
            return false;
        holdAnswers = false;
        if (!Send(std::exchange(heldAnswers, {}) +
                  Telnet::Negotiation(Telnet::kWill, Telnet::kBinary) +
                  Telnet::Negotiation(Telnet::kDo, Telnet::kBinary) +
                  Telnet::Negotiation(Telnet::kWill, Telnet::kComPort)))
            return false;
        sentWill[Telnet::kBinary] = sentWill[Telnet::kComPort] = sentDo[Telnet::kBinary] = true;
        const Wait wait =
            WaitUntil(answerDeadline, [&] { return weWill[Telnet::kComPort] || refusedComPort; });
        if (wait == Wait::Failed)
            return false;
        if (wait == Wait::TimedOut)
            return Fail("poll", ETIMEDOUT, "The server did not answer the Com Port option in time");
        if (!weWill[Telnet::kComPort])
            return Fail("Com Port option", EPROTONOSUPPORT,
                        "The server does not accept the Com Port option (RFC 2217)");
        return true;
    }

    bool Configure(const LineSettings& settings) override {
        if (lost)
            return Relapse();
        // The same settings are refused as on a device (5 data bits with 2 stop bits, say).
        RawTermios raw;
        if (const int error = BuildRawTermios(settings, raw))
            return Fail("line settings", error);
        if (!telnet)
            return true; // a plain TCP port has no line settings
        const uint32_t baud = settings.baudRate;
        const std::string baudValue{char(baud >> 24), char(baud >> 16), char(baud >> 8),
                                    char(baud)};
        const std::array<std::pair<uint8_t, std::string>, 5> asked = {{
            {Telnet::kSetBaudRate, baudValue},
            {Telnet::kSetDataSize, std::string(1, char(settings.dataBits))},
            {Telnet::kSetParity, std::string(1, char(parityCode(settings)))},
            {Telnet::kSetStopSize, std::string(1, char(stopCode(settings)))},
            {Telnet::kSetControl, std::string(1, char(1))}, // no flow control
        }};
        std::string request;
        for (const auto& [command, value] : asked) {
            request += Telnet::ComPortCommand(command, value);
            answers[command].reset();
        }
        if (!Send(request))
            return false;
        static const char* const names[] = {"",       "baud rate", "data size",
                                            "parity", "stop size", "flow control"};
        for (const auto& [command, value] : asked) {
            const uint8_t asking = command; // a lambda may not name a structured binding
            const Wait wait = WaitUntil(answerDeadline, [&] { return bool(answers[asking]); });
            if (wait == Wait::Failed)
                return false;
            if (wait == Wait::TimedOut)
                return Fail("poll", ETIMEDOUT,
                            "The server did not answer the line settings in time");
            if (*answers[command] != value)
                return Fail("Com Port option", EINVAL,
                            std::string("The server did not take the ") + names[command] +
                                " asked for");
        }
        return true;
    }

    bool Purge() override {
        if (lost)
            return Relapse();
        const bool whileOpening = opening;
        opening = false;
        if (!whileOpening && !out.Empty()) {
            // The server has not taken all that was sent, maybe not all of a Telnet command:
            // nothing may follow it. The close throws the rest away with the connection.
            abandoned = true;
            out.Clear();
            queued.clear();
            head = 0;
            return true;
        }
        // What already came is dropped; commands in it are still served.
        const bool ok = Pump();
        queued.clear();
        head = 0;
        if (!ok)
            return false;
        if (!telnet)
            return true;
        answers[Telnet::kPurgeData].reset();
        if (!Send(Telnet::ComPortCommand(Telnet::kPurgeData, std::string(1, char(3)))))
            return false;
        if (!whileOpening)
            return true; // closing: the server purges when it gets to it, nobody waits
        // The board's data before the server's answer is dropped as it is decoded, what
        // follows the answer is kept. A server that never answers only costs the rest of
        // the open's bound, and what came meanwhile is dropped.
        awaitingPurge = true;
        const Wait wait =
            WaitUntil(answerDeadline, [&] { return bool(answers[Telnet::kPurgeData]); });
        if (awaitingPurge) {
            awaitingPurge = false;
            queued.clear();
            head = 0;
        }
        return wait != Wait::Failed;
    }

    bool InputQueueCount(uint32_t& inQueue) override {
        // The board's last data before the connection ended is shown before the end is.
        if (!Pump() && !DataFirst())
            return false;
        inQueue = uint32_t(queued.size() - head);
        return true;
    }

    bool OutputQueueCount(uint32_t& outQueue) override {
        size_t waiting = 0;
        if (!Outstanding(waiting))
            return false;
        outQueue = uint32_t(waiting);
        return true;
    }

    bool UnsentAtClose(uint32_t& unsent) override {
        // What the socket holds may still reach the server after the close: only what this
        // port kept never does (counted as it goes on the wire, Telnet's escapes included).
        unsent = uint32_t(out.Size());
        return true;
    }

    bool ReadWaiting(uint8_t* buffer, uint32_t count, uint32_t& bytesRead) override {
        const size_t n = std::min<size_t>(count, queued.size() - head);
        std::copy_n(queued.data() + head, n, buffer);
        head += n;
        if (head == queued.size()) {
            queued.clear();
            head = 0;
        }
        bytesRead = uint32_t(n);
        return true;
    }

    bool Write(const uint8_t* bytes, uint32_t count) override {
        return Send(telnet ? Telnet::EncodeData(bytes, count)
                           : std::string(reinterpret_cast<const char*>(bytes), count));
    }

    bool SendKept() override {
        if (lost)
            return DataFirst() || Relapse();
        if (!out.Empty())
            socketMayHold = true; // what goes out now may wait in the socket
        if (const int error = out.SendKept(fd, Descriptor::Socket))
            return Fail("send", error);
        // A server that takes nothing for a long time while bytes wait for it is gone, as
        // an adapter pulled out is: the same box, once per pass until the port is OFF.
        size_t waiting = 0;
        if (!Outstanding(waiting))
            return false;
        const uint64_t now = GetMsTime();
        if (waiting == 0 || waiting < lastOutstanding)
            lastProgressMs = now;
        lastOutstanding = waiting;
        if (waiting > 0 && now - lastProgressMs >= kStallLimitMs)
            return Fail("send", ETIMEDOUT);
        return true;
    }

    bool SetControlLine(ControlLine line, bool raised) override {
        if (!telnet)
            return true; // a plain TCP port has no lines
        const bool dtr = line == ControlLine::Dtr;
        const Telnet::ControlValue value = dtr ? (raised ? Telnet::kDtrOn : Telnet::kDtrOff)
                                               : (raised ? Telnet::kRtsOn : Telnet::kRtsOff);
        return AskControl(value, {value}, dtr ? "the DTR line" : "the RTS line",
                          dtr ? RefusedChange::Target::Dtr : RefusedChange::Target::Rts, raised);
    }

    bool SetBreak(bool on) override {
        if (!telnet)
            return true;
        // Debian's ser2net (4.3) answers BREAK OFF with the code of BREAK ON: an answer that
        // names a break state is taken as the server's.
        return AskControl(on ? Telnet::kBreakOn : Telnet::kBreakOff,
                          {Telnet::kBreakOn, Telnet::kBreakOff}, "the break",
                          RefusedChange::Target::Break, on);
    }

    void AnswerLater() override {
        answerLater = true;
        cancelFd = -1; // the open is over: nothing stops a wait from now on
    }

    std::vector<RefusedChange> TakeRefusedChanges() override {
        // An answer that did not come in time is taken as a refusal; should it come later,
        // it is passed over, as the answers come in the order of the questions.
        const Clock::time_point now = Clock::now();
        while (!asks.empty() && asks.front().deadline <= now) {
            Refuse(asks.front(), ETIMEDOUT, "poll",
                   std::string("The server did not answer ") + asks.front().what + " in time");
            asks.pop_front();
            ++lateAnswers;
        }
        return std::exchange(refused, {});
    }

    int PollDescriptor() const override { return fd; }
    bool MayHoldOutput() const override {
        return socketMayHold || !out.Empty() || !asks.empty() || !refused.empty();
    }

    bool Close() override {
        // An orderly end when all went out: the server finishes with the board before the port
        // may be opened again (a reopen right after would otherwise find it still in use).
        // A server that reads nothing, or a connection that failed, is not waited for.
        const bool orderly = !lost && !abandoned && out.Empty();
        out.Clear();
        if (orderly && shutdown(fd, SHUT_WR) == 0) {
            closing = true;
            WaitUntil(Clock::now() + kCloseWait, [&] { return peerEnded; });
        }
        // Bytes the kernel still holds for a server that does not take them are thrown away
        // with the connection (a reset) instead of reaching the board after OFF.
        int unsent = 0;
        if (!orderly || ioctl(fd, SIOCOUTQ, &unsent) != 0 || unsent > 0) {
            const linger abort{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        const int closingFd = fd;
        fd = -1;
        return close(closingFd) == 0 || errno == EINTR || Fail("close", errno);
    }

  private:
    enum class Wait { Done, TimedOut, Failed };

    // The one wait of this transport: serves the socket (what is kept goes out, what came
    // is read and decoded) until `done` holds or the deadline passes.
    template <typename Done> Wait WaitUntil(Clock::time_point deadline, Done done) {
        while (!done()) {
            const int left = remainingMs(deadline);
            if (left == 0)
                return Wait::TimedOut;
            pollfd p[2] = {{fd, short(POLLIN | (out.Empty() ? 0 : POLLOUT)), 0},
                           {cancelFd, POLLIN, 0}};
            const int ready = poll(p, cancelFd >= 0 ? 2 : 1, left);
            if (ready < 0 && errno != EINTR) {
                Fail("poll", errno);
                return Wait::Failed;
            }
            if (cancelFd >= 0 && p[1].revents != 0) {
                // The open was given up. The connection itself is sound: its close still
                // waits for the server to end it too, as any close does.
                SetLastSystemFailure("poll", ECANCELED);
                return Wait::Failed;
            }
            if (ready > 0) {
                socketMayHold = socketMayHold || !out.Empty();
                if (const int error = out.SendKept(fd, Descriptor::Socket)) {
                    Fail("send", error);
                    return Wait::Failed;
                }
                if (!Pump())
                    return Wait::Failed;
            }
        }
        return Wait::Done;
    }

    // Records a failure; the connection is lost from then on, and every later call reports
    // the same failure again (as a device that is gone does) until the port closes.
    bool Fail(const char* call, int error, std::string detail = {}) {
        lost = SystemFailure{call, error, std::move(detail), {}};
        return Relapse();
    }
    bool Relapse() const {
        SetLastSystemFailure(lost->call, lost->error, lost->detail);
        return false;
    }

    // A connection that ended still has the data that came before its end to give.
    bool DataFirst() const { return queued.size() > head; }

    // Requests and data: kept in full when the socket cannot take them now.
    bool Send(const std::string& bytes) {
        if (lost)
            return Relapse();
        socketMayHold = true;
        if (const int error =
                out.Send(fd, Descriptor::Socket, reinterpret_cast<const uint8_t*>(bytes.data()),
                         bytes.size()))
            return Fail("send", error);
        return true;
    }

    // Answers to the server's requests: dropped while too much waits already.
    void Answer(const std::string& bytes) {
        if (holdAnswers) {
            if (heldAnswers.size() + bytes.size() <= kSendQueueLimit)
                heldAnswers += bytes;
            return;
        }
        if (out.Empty())
            Send(bytes);
        else if (out.Size() + bytes.size() <= kSendQueueLimit) // the next pass sends it
            out.Keep(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    bool Outstanding(size_t& waiting) {
        if (lost && DataFirst()) {
            waiting = 0;
            return true;
        }
        if (lost)
            return Relapse();
        // Once the socket was seen empty it stays so until the next send: an idle pass need
        // not ask the kernel.
        int unsent = 0;
        if ((socketMayHold || !out.Empty()) && ioctl(fd, SIOCOUTQ, &unsent) != 0)
            return Fail("ioctl(SIOCOUTQ)", errno);
        socketMayHold = unsent > 0;
        waiting = out.Size() + size_t(unsent > 0 ? unsent : 0);
        return true;
    }

    // A SET-CONTROL asked once the port is open: its answer is checked as it comes.
    struct Ask {
        std::vector<uint8_t> accepted;
        const char* what;
        RefusedChange::Target target;
        bool raised;
        Clock::time_point deadline;
    };

    void Refuse(const Ask& ask, int error, const char* call, std::string detail) {
        refused.push_back(
            {ask.target, ask.raised, SystemFailure{call, error, std::move(detail), {}}});
    }

    // The server's answer to a SET-CONTROL asked after the open.
    void Answered(const std::string& answer) {
        if (lateAnswers > 0) {
            --lateAnswers;
            return;
        }
        if (asks.empty())
            return;
        const Ask ask = asks.front();
        asks.pop_front();
        if (answer.size() != 1 || std::find(ask.accepted.begin(), ask.accepted.end(),
                                            uint8_t(answer[0])) == ask.accepted.end())
            Refuse(ask, EINVAL, "Com Port option",
                   std::string("The server did not take the change of ") + ask.what + " asked for");
    }

    // One SET-CONTROL, answered with one of the `accepted` values: waited for within the
    // bound while the port opens, checked as it comes once the port is open.
    bool AskControl(Telnet::ControlValue value, std::initializer_list<uint8_t> accepted,
                    const char* what, RefusedChange::Target target, bool raised) {
        answers[Telnet::kSetControl].reset();
        if (!Send(Telnet::SetControlCommand(value)))
            return false;
        if (answerLater) {
            asks.push_back(
                {std::vector<uint8_t>(accepted), what, target, raised, Clock::now() + kAnswerWait});
            return true;
        }
        // The answer may stand behind more of the board's data than the local queue keeps:
        // it is read and decoded all the same, or the wait would spin on a readable socket.
        answering = true;
        struct AnsweringEnds {
            bool& flag;
            ~AnsweringEnds() { flag = false; }
        } answeringEnds{answering};
        // While the port opens the change waits for its answer within the same bound. An
        // answer that does not come, or a wrong one, fails the change but leaves the
        // connection as it is.
        const Wait wait = WaitUntil(Clock::now() + kAnswerWait,
                                    [&] { return bool(answers[Telnet::kSetControl]); });
        if (wait == Wait::Failed)
            return false;
        if (wait == Wait::TimedOut) {
            SetLastSystemFailure("poll", ETIMEDOUT,
                                 std::string("The server did not answer ") + what + " in time");
            return false;
        }
        const std::string& answer = *answers[Telnet::kSetControl];
        if (answer.size() != 1 ||
            std::find(accepted.begin(), accepted.end(), uint8_t(answer[0])) == accepted.end()) {
            SetLastSystemFailure("Com Port option", EINVAL,
                                 std::string("The server did not take the change of ") + what +
                                     " asked for");
            return false;
        }
        confirmed[size_t(target)] = raised;
        return true;
    }

    // Reads what the socket holds now, while the local queue has room, and decodes it.
    bool Pump() {
        if (lost)
            return Relapse();
        char buffer[4096];
        size_t taken = 0;
        while (taken < kPumpLimit &&
               (closing || answering || queued.size() - head < kLocalQueueLimit)) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n == 0 && closing) {
                peerEnded = true;
                return true;
            }
            if (n <= 0) {
                // The server ended or reset the connection. While opening, what it said
                // (ser2net's "Port already in use") is the clearest text there is; later it
                // would be the board's data. An orderly end is no reset.
                const int error = n == 0 ? ENOTCONN : errno;
                std::string said = opening ? lastText : std::string();
                while (!said.empty() && (said.back() == '\r' || said.back() == '\n'))
                    said.pop_back();
                if (said.empty() && n == 0)
                    said = "The server closed the connection";
                return Fail("recv", error, said);
            }
            taken += size_t(n);
            heardFromServer = true;
            Decode(reinterpret_cast<const uint8_t*>(buffer), size_t(n));
        }
        return true;
    }

    void Decode(const uint8_t* bytes, size_t count) {
        // While the purge's answer is awaited, byte by byte: data before the answer goes,
        // data after it in the same read stays.
        while (awaitingPurge && count > 0) {
            DecodePart(bytes, 1);
            ++bytes;
            --count;
            if (answers[Telnet::kPurgeData]) {
                awaitingPurge = false;
                queued.clear();
                head = 0;
            }
        }
        if (count > 0)
            DecodePart(bytes, count);
    }

    void DecodePart(const uint8_t* bytes, size_t count) {
        std::string data;
        if (telnet) {
            std::vector<Telnet::Command> commands;
            decoder.Feed(bytes, count, data, commands);
            for (const Telnet::Command& command : commands)
                Serve(command);
        } else {
            data.assign(reinterpret_cast<const char*>(bytes), count);
        }
        if (closing)
            return; // nobody reads it any more
        if (opening && !data.empty())
            lastText = data.substr(data.size() > 200 ? data.size() - 200 : 0);
        if (opening && queued.size() - head + data.size() > kLocalQueueLimit) {
            // The purge drops it anyway; the answers behind it must still be read.
            queued.clear();
            head = 0;
        }
        if (head > 0 && head >= queued.size() / 2) {
            queued.erase(queued.begin(), queued.begin() + qsizetype(head));
            head = 0;
        }
        queued.insert(queued.end(), data.begin(), data.end());
    }

    // Agrees to the options this client uses and refuses the rest, answering only a change
    // (RFC 1143), so that no two ends can loop on an option, and a server that asks for an
    // option again and again costs one answer, not a send each (made holding the port's lock).
    void Serve(const Telnet::Command& command) {
        const uint8_t option = command.option;
        const bool ours = option == Telnet::kBinary || option == Telnet::kComPort;
        switch (command.verb) {
        case Telnet::kDo:
            if (ours && !weWill[option]) {
                weWill[option] = true;
                if (!sentWill[option])
                    Answer(Telnet::Negotiation(Telnet::kWill, option));
                sentWill[option] = true;
            } else if (!ours && !refusedDo[option]) {
                // Refused once: the option stays off, and asking again changes nothing.
                refusedDo[option] = true;
                Answer(Telnet::Negotiation(Telnet::kWont, option));
            }
            break;
        case Telnet::kDont:
            if (option == Telnet::kComPort)
                refusedComPort = true;
            if (weWill[option] || sentWill[option]) {
                weWill[option] = sentWill[option] = false;
                Answer(Telnet::Negotiation(Telnet::kWont, option));
            }
            break;
        case Telnet::kWill:
            if (option == Telnet::kBinary && !heWill[option]) {
                heWill[option] = true;
                if (!sentDo[option])
                    Answer(Telnet::Negotiation(Telnet::kDo, option));
                sentDo[option] = true;
            } else if (option != Telnet::kBinary && !refusedWill[option]) {
                refusedWill[option] = true;
                Answer(Telnet::Negotiation(Telnet::kDont, option));
            }
            break;
        case Telnet::kWont:
            if (heWill[option] || sentDo[option]) {
                heWill[option] = sentDo[option] = false;
                Answer(Telnet::Negotiation(Telnet::kDont, option));
            }
            break;
        case Telnet::kSb:
            // The server's answers to the line settings; its notifications of line and modem
            // state are not needed.
            if (option == Telnet::kComPort && !command.payload.empty()) {
                const uint8_t code = uint8_t(command.payload[0]);
                if (code > Telnet::kServerAnswer &&
                    size_t(code - Telnet::kServerAnswer) < answers.size())
                    answers[code - Telnet::kServerAnswer] = command.payload.substr(1);
                if (answerLater && code == Telnet::kServerAnswer + Telnet::kSetControl)
                    Answered(command.payload.substr(1));
            }
            break;
        }
    }

    // A server that refuses a second user says so and closes at once.
    bool WatchForRefusal() {
        return WaitUntil(Clock::now() + kRefusalWatch, [] { return false; }) != Wait::Failed;
    }

    int fd;
    int cancelFd; // readable once the open is given up; the opener's, not closed here
    bool telnet;
    Clock::time_point answerDeadline; // of the open's one bound
    Telnet::Decoder decoder;
    std::vector<uint8_t> queued; // decoded data; read from `head` on
    size_t head = 0;
    SendQueue out;                           // what the socket could not take yet
    uint64_t lastProgressMs = 0;             // when the server last took bytes, or none waited
    size_t lastOutstanding = 0;              // bytes not gone out at the last look
    std::optional<SystemFailure> lost;       // the failure that ended the connection
    bool opening = true;                     // until the open's purge
    bool awaitingPurge = false;              // the server's answer to the open's purge
    bool abandoned = false;                  // the server left bytes untaken at OFF
    bool closing = false, peerEnded = false; // the close's wait for the server's end
    std::string lastText;                    // what the server said while opening
    bool heardFromServer = false;            // the server has sent something
    bool holdAnswers = false;                // while watching for a refusal: see Negotiate
    std::string heldAnswers;                 // to the server's requests meanwhile
    std::array<bool, 256> weWill{}, heWill{}, sentWill{}, sentDo{};
    std::array<bool, 256> refusedDo{}, refusedWill{}; // options refused once, and still off
    bool refusedComPort = false;
    bool socketMayHold = true; // the socket's send buffer may hold bytes: ask the kernel
    bool answering = false;    // a line change waits for its answer: read past the limit
    // The server's answers, by the command they answer (kSetBaudRate to kPurgeData).
    std::array<std::optional<std::string>, Telnet::kPurgeData + 1> answers;
    bool answerLater = false;           // the port is open: line changes do not wait
    std::deque<Ask> asks;               // line changes asked and not answered yet, oldest first
    size_t lateAnswers = 0;             // answers still to come for asks that timed out
    std::vector<RefusedChange> refused; // not yet taken
    // Each line as the server last confirmed it (DTR, RTS, the break): an open raises both.
    std::array<bool, 3> confirmed{true, true, false};
};

// A TCP connection with a bounded wait, given up as soon as `cancelFd` (when >= 0) is
// readable; -1 with the failure recorded.
int connectWithin(const NetworkPort& port, std::chrono::milliseconds wait, int cancelFd = -1) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(port.host.c_str(), port.service.c_str(), &hints, &found)) {
        SetLastSystemFailure("getaddrinfo", error == EAI_SYSTEM ? errno : EHOSTUNREACH,
                             error == EAI_SYSTEM ? std::string() : gai_strerror(error));
        return -1;
    }
    const auto deadline = Clock::now() + wait;
    int lastError = ECONNREFUSED;
    const char* lastCall = "connect";
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            lastCall = "socket";
            continue;
        }
        int error = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd p[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
                const int ready = poll(p, cancelFd >= 0 ? 2 : 1, remainingMs(deadline));
                socklen_t length = sizeof error;
                if (ready == 0)
                    error = ETIMEDOUT;
                else if (ready < 0)
                    error = errno;
                else if (cancelFd >= 0 && p[1].revents != 0)
                    error = ECANCELED;
                else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
        if (error == 0) {
            freeaddrinfo(found);
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // The socket stays non-blocking: what it cannot take now waits in the send queue.
            return fd;
        }
        close(fd);
        lastError = error;
        lastCall = "connect";
        if (remainingMs(deadline) == 0 || error == ECANCELED)
            break;
    }
    freeaddrinfo(found);
    SetLastSystemFailure(lastCall, lastError);
    return -1;
}
} // namespace

bool ServerTakesConnections(const NetworkPort& port, std::chrono::milliseconds wait) {
    const int fd = connectWithin(port, wait);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::unique_ptr<PortTransport> OpenNetworkTransport(const std::string& address, int cancelFd) {
    const std::optional<NetworkPort> port = ParseNetworkPort(address);
    if (!port) {
        SetLastSystemFailure("network address", EINVAL, "Not a valid network port: " + address);
        return nullptr;
    }
    const int fd = connectWithin(*port, kConnectWait, cancelFd);
    if (fd < 0)
        return nullptr;
    auto transport = std::make_unique<NetworkTransport>(fd, port->rfc2217, cancelFd);
    if (!transport->Negotiate())
        return nullptr;
    return transport;
}
