// SPDX-License-Identifier: GPL-3.0-or-later
// A port behind a serial-to-network server as the port object's line: a TCP connection,
// with Telnet and its Com Port option (RFC 2217) for "rfc2217://" and plain bytes for "tcp://".
#include "NetworkPort.h"
#include "PortTransport.h"
#include "SystemError.h"
#include "TelnetCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <initializer_list>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// The window waits on these: it is single-threaded (see the README).
constexpr std::chrono::milliseconds kConnectWait{3000};
constexpr std::chrono::milliseconds kAnswerWait{3000};
// How long a plain TCP port is watched after connecting for a server that refuses at once.
constexpr std::chrono::milliseconds kRefusalWatch{100};
// How long a close waits for the server to end the connection too.
constexpr std::chrono::milliseconds kCloseWait{1000};
// Decoded data kept here before the socket is read no further: the kernel queues the rest.
constexpr size_t kLocalQueueLimit = 65536;

bool fail(const char* call, int error, std::string detail = {}) {
    SetLastSystemFailure(call, error, std::move(detail));
    return false;
}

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
    NetworkTransport(int fd, bool telnet) : fd(fd), telnet(telnet) {}
    ~NetworkTransport() override {
        if (fd >= 0)
            close(fd);
    }

    // Binary both ways and the Com Port option: asked for at once, answered within the wait.
    bool Negotiate() {
        if (!telnet)
            return WatchForRefusal();
        if (!Send(Telnet::Negotiation(Telnet::kWill, Telnet::kBinary) +
                  Telnet::Negotiation(Telnet::kDo, Telnet::kBinary) +
                  Telnet::Negotiation(Telnet::kWill, Telnet::kComPort)))
            return false;
        sentWill[Telnet::kBinary] = sentWill[Telnet::kComPort] = sentDo[Telnet::kBinary] = true;
        const auto deadline = Clock::now() + kAnswerWait;
        while (!weWill[Telnet::kComPort]) {
            if (refusedComPort)
                return fail("Com Port option", EPROTONOSUPPORT,
                            "The server does not accept the Com Port option (RFC 2217)");
            if (!WaitAndPump(deadline, "the Com Port option"))
                return false;
        }
        return true;
    }

    bool Configure(const LineSettings& settings) override {
        // The same settings are refused as on a device (5 data bits with 2 stop bits, say).
        RawTermios raw;
        if (const int error = BuildRawTermios(settings, raw))
            return fail("line settings", error);
        if (!telnet) {
            opening = false;
            return true; // a plain TCP port has no line settings
        }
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
        const auto deadline = Clock::now() + kAnswerWait;
        for (const auto& [command, value] : asked) {
            while (!answers[command])
                if (!WaitAndPump(deadline, "the line settings"))
                    return false;
            if (*answers[command] != value)
                return fail("Com Port option", EINVAL,
                            std::string("The server did not take the ") + names[command] +
                                " asked for");
        }
        opening = false;
        return true;
    }

    bool Purge() override {
        if (telnet) {
            answers[Telnet::kPurgeData].reset();
            if (!Send(Telnet::ComPortCommand(Telnet::kPurgeData, std::string(1, char(3)))))
                return false;
            // The server purges when it gets to it: bytes the board sends after the port is
            // ON must not be purged late. A server that never answers only costs the wait.
            const auto deadline = Clock::now() + kAnswerWait;
            while (!answers[Telnet::kPurgeData] && remainingMs(deadline) > 0) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, remainingMs(deadline)) > 0 && !Pump())
                    return false;
            }
        }
        // What already came is dropped; commands in it are still served.
        bool ok = Pump();
        queued.clear();
        head = 0;
        return ok;
    }

    bool InputQueueCount(uint32_t& inQueue) override {
        if (!Pump())
            return false;
        inQueue = uint32_t(queued.size() - head);
        return true;
    }

    bool OutputQueueCount(uint32_t& outQueue) override {
        int unsent = 0;
        if (ioctl(fd, SIOCOUTQ, &unsent) != 0)
            return fail("ioctl(SIOCOUTQ)", errno);
        outQueue = uint32_t(unsent);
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

    bool WriteAll(const uint8_t* bytes, uint32_t count) override {
        return Send(telnet ? Telnet::EncodeData(bytes, count)
                           : std::string(reinterpret_cast<const char*>(bytes), count));
    }

    bool SetControlLine(ControlLine line, bool raised) override {
        if (!telnet)
            return true; // a plain TCP port has no lines
        const bool dtr = line == ControlLine::Dtr;
        const Telnet::ControlValue value = dtr ? (raised ? Telnet::kDtrOn : Telnet::kDtrOff)
                                               : (raised ? Telnet::kRtsOn : Telnet::kRtsOff);
        return AskControl(value, {value}, dtr ? "the DTR line" : "the RTS line");
    }

    bool SetBreak(bool on) override {
        if (!telnet)
            return true;
        // Debian's ser2net (4.3) answers BREAK OFF with the code of BREAK ON: an answer that
        // names a break state is taken as the server's.
        return AskControl(on ? Telnet::kBreakOn : Telnet::kBreakOff,
                          {Telnet::kBreakOn, Telnet::kBreakOff}, "the break");
    }

    bool Close() override {
        // An orderly end: the server finishes with the board before the port may be opened
        // again (a reopen right after would otherwise find it still in use).
        if (shutdown(fd, SHUT_WR) == 0) {
            const auto deadline = Clock::now() + kCloseWait;
            char buffer[4096];
            pollfd p{fd, POLLIN, 0};
            while (poll(&p, 1, remainingMs(deadline)) > 0 &&
                   recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                p.revents = 0;
        }
        const int closing = fd;
        fd = -1;
        return close(closing) == 0 || fail("close", errno);
    }

  private:
    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail("send", errno);
            sent += size_t(n);
        }
        return true;
    }

    // One SET-CONTROL, answered within the wait with one of the `accepted` values.
    bool AskControl(Telnet::ControlValue value, std::initializer_list<uint8_t> accepted,
                    const char* what) {
        answers[Telnet::kSetControl].reset();
        if (!Send(Telnet::SetControlCommand(value)))
            return false;
        const auto deadline = Clock::now() + kAnswerWait;
        while (!answers[Telnet::kSetControl])
            if (!WaitAndPump(deadline, what))
                return false;
        const std::string& answer = *answers[Telnet::kSetControl];
        if (answer.size() != 1 ||
            std::find(accepted.begin(), accepted.end(), uint8_t(answer[0])) == accepted.end())
            return fail("Com Port option", EINVAL,
                        std::string("The server did not take the change of ") + what +
                            " asked for");
        return true;
    }

    // Reads what the socket holds now, while the local queue has room, and decodes it.
    bool Pump() {
        char buffer[4096];
        while (queued.size() - head < kLocalQueueLimit) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n <= 0) {
                // The server closed or reset the connection. While opening, what it said
                // (ser2net's "Port already in use") is the clearest text there is; later it
                // would be the board's data.
                std::string said = opening ? lastText : std::string();
                while (!said.empty() && (said.back() == '\r' || said.back() == '\n'))
                    said.pop_back();
                return fail("recv", n == 0 ? ECONNRESET : errno, said);
            }
            Decode(reinterpret_cast<const uint8_t*>(buffer), size_t(n));
        }
        return true;
    }

    void Decode(const uint8_t* bytes, size_t count) {
        std::string data;
        if (telnet) {
            std::vector<Telnet::Command> commands;
            decoder.Feed(bytes, count, data, commands);
            for (const Telnet::Command& command : commands)
                Serve(command);
        } else {
            data.assign(reinterpret_cast<const char*>(bytes), count);
        }
        if (opening && !data.empty())
            lastText = data.substr(data.size() > 200 ? data.size() - 200 : 0);
        if (head > 0 && head >= queued.size() / 2) {
            queued.erase(queued.begin(), queued.begin() + qsizetype(head));
            head = 0;
        }
        queued.insert(queued.end(), data.begin(), data.end());
    }

    // Agrees to the options this client uses and refuses the rest, answering only a change
    // (RFC 1143), so that no two ends can loop on an option.
    void Serve(const Telnet::Command& command) {
        const uint8_t option = command.option;
        const bool ours = option == Telnet::kBinary || option == Telnet::kComPort;
        switch (command.verb) {
        case Telnet::kDo:
            if (ours && !weWill[option]) {
                weWill[option] = true;
                if (!sentWill[option])
                    Send(Telnet::Negotiation(Telnet::kWill, option));
                sentWill[option] = true;
            } else if (!ours) {
                Send(Telnet::Negotiation(Telnet::kWont, option));
            }
            break;
        case Telnet::kDont:
            if (option == Telnet::kComPort)
                refusedComPort = true;
            if (weWill[option] || sentWill[option]) {
                weWill[option] = sentWill[option] = false;
                Send(Telnet::Negotiation(Telnet::kWont, option));
            }
            break;
        case Telnet::kWill:
            if (option == Telnet::kBinary && !heWill[option]) {
                heWill[option] = true;
                if (!sentDo[option])
                    Send(Telnet::Negotiation(Telnet::kDo, option));
                sentDo[option] = true;
            } else if (option != Telnet::kBinary) {
                Send(Telnet::Negotiation(Telnet::kDont, option));
            }
            break;
        case Telnet::kWont:
            if (heWill[option] || sentDo[option]) {
                heWill[option] = sentDo[option] = false;
                Send(Telnet::Negotiation(Telnet::kDont, option));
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
            }
            break;
        }
    }

    // Waits for the socket until the deadline and reads what came.
    bool WaitAndPump(Clock::time_point deadline, const char* awaited) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno != EINTR)
            return fail("poll", errno);
        if (ready == 0)
            return fail("poll", ETIMEDOUT,
                        std::string("The server did not answer ") + awaited + " in time");
        return Pump();
    }

    // A server that refuses a second user says so and closes at once.
    bool WatchForRefusal() {
        const auto deadline = Clock::now() + kRefusalWatch;
        pollfd p{fd, POLLIN, 0};
        while (remainingMs(deadline) > 0) {
            if (poll(&p, 1, remainingMs(deadline)) <= 0)
                return true;
            if (!Pump())
                return false;
            p.revents = 0;
        }
        return true;
    }

    int fd;
    bool telnet;
    Telnet::Decoder decoder;
    std::vector<uint8_t> queued; // decoded data; read from `head` on
    size_t head = 0;
    bool opening = true;  // until the open has negotiated and configured the line
    std::string lastText; // what the server said while opening
    std::array<bool, 256> weWill{}, heWill{}, sentWill{}, sentDo{};
    bool refusedComPort = false;
    // The server's answers, by the command they answer (kSetBaudRate to kPurgeData).
    std::array<std::optional<std::string>, Telnet::kPurgeData + 1> answers;
};

// A TCP connection with a bounded wait; -1 with the failure recorded.
int connectWithin(const NetworkPort& port, std::chrono::milliseconds wait) {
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
                pollfd p{fd, POLLOUT, 0};
                const int ready = poll(&p, 1, remainingMs(deadline));
                socklen_t length = sizeof error;
                if (ready == 0)
                    error = ETIMEDOUT;
                else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
        if (error == 0) {
            freeaddrinfo(found);
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // A server that stops reading fails a write instead of holding the window.
            const timeval sendWait{kConnectWait.count() / 1000, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
            // Writes go out whole, as on a device; reads never wait (MSG_DONTWAIT).
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        close(fd);
        lastError = error;
        lastCall = "connect";
        if (remainingMs(deadline) == 0)
            break;
    }
    freeaddrinfo(found);
    SetLastSystemFailure(lastCall, lastError);
    return -1;
}
} // namespace

std::unique_ptr<PortTransport> OpenNetworkTransport(const std::string& address) {
    const std::optional<NetworkPort> port = ParseNetworkPort(address);
    if (!port) {
        SetLastSystemFailure("network address", EINVAL, "Not a valid network port: " + address);
        return nullptr;
    }
    const int fd = connectWithin(*port, kConnectWait);
    if (fd < 0)
        return nullptr;
    auto transport = std::make_unique<NetworkTransport>(fd, port->rfc2217);
    if (!transport->Negotiate())
        return nullptr;
    return transport;
}
