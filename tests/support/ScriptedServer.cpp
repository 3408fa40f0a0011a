// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted server's socket work: one listening socket, one connection at a time.
#include "ScriptedServer.h"

#include "PosixWrite.h"
#include "TelnetCodec.h"

#include <QElapsedTimer>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Waits up to `ms` for the socket to have something to read; false on the server's end too.
bool readable(int fd, int ms, const std::atomic<bool>& stopping) {
    QElapsedTimer timer;
    timer.start();
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        // Recomputed on every pass, so the slices add up to `ms` in total: with 120 ms asked, the
        // polls wait up to 50, 50 and about 20.
        const int left = ms - int(timer.elapsed());
        if (left <= 0)
            return false;
        // Slices of at most 50 ms let the loop notice `stopping` soon. A hang-up also makes poll
        // return above 0, so callers learn of the client's end from recv giving 0 or less.
        if (poll(&p, 1, std::min(left, 50)) > 0)
            return true;
    }
    return false;
}
} // namespace

bool ScriptedConnection::SendRaw(const QByteArray& bytes) {
    size_t written = 0;
    return WriteRetrying(fd, bytes.constData(), size_t(bytes.size()), written,
                         Descriptor::Socket) == 0;
}

bool ScriptedConnection::SendData(const QByteArray& data) {
    return SendRaw(QByteArray::fromStdString(Telnet::EncodeData(
        reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()))));
}

// Loops over reads until the purge command arrives, gathering the answers to one read in `answer`
// and sending them together. The time limit starts anew with each read, and running out of it
// returns false just as a lost client does.
bool ScriptedConnection::AnswerSwitchOn(bool answerPurge, const QByteArray& before,
                                        const QByteArray& after, bool answerSettings) {
    Telnet::Decoder decoder;
    for (;;) {
        if (!readable(fd, answerSettings ? 10000 : 60000, stopping))
            return false;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        std::string data;
        std::vector<Telnet::Command> commands;
        decoder.Feed(reinterpret_cast<const uint8_t*>(buffer), size_t(n), data, commands);
        std::string answer;
        for (const Telnet::Command& c : commands) {
            // A WILL is agreed to with DO and a DO with WILL; refusals get no answer.
            if (c.verb == Telnet::kWill)
                answer += Telnet::Negotiation(Telnet::kDo, c.option);
            else if (c.verb == Telnet::kDo)
                answer += Telnet::Negotiation(Telnet::kWill, c.option);
            else if (c.verb == Telnet::kSb && !c.payload.empty() && answerSettings) {
                // The first payload byte is the command's code. The reply carries that code raised
                // by kServerAnswer and echoes the rest, so the client sees its own values
                // confirmed.
                const uint8_t code = uint8_t(c.payload[0]);
                const std::string reply = Telnet::ComPortCommand(
                    uint8_t(code + Telnet::kServerAnswer), c.payload.substr(1));
                if (code != Telnet::kPurgeData) {
                    answer += reply;
                    continue;
                }
                // What was gathered ahead of the purge goes out first, so the client has those
                // answers even when the purge itself gets none.
                if (!SendRaw(QByteArray::fromStdString(answer)))
                    return false;
                if (!answerPurge)
                    return true;
                const auto encode = [](const QByteArray& d) {
                    return Telnet::EncodeData(reinterpret_cast<const uint8_t*>(d.constData()),
                                              size_t(d.size()));
                };
                // Only the data is encoded: the reply is already a Telnet command, and doubling
                // its 0xFF bytes would turn it into data.
                return SendRaw(QByteArray::fromStdString(encode(before) + reply + encode(after)));
            }
        }
        if (!answer.empty() && !SendRaw(QByteArray::fromStdString(answer)))
            return false;
    }
}

// Input is still read and thrown away, so the client's writes don't stall; 60 s without input ends
// it too.
void ScriptedConnection::StaySilent() {
    char buffer[4096];
    while (readable(fd, 60000, stopping))
        if (recv(fd, buffer, sizeof buffer, 0) <= 0)
            return;
}

QByteArray ScriptedConnection::ReadData(int quietMs) {
    Telnet::Decoder decoder;
    std::string data;
    char buffer[65536];
    while (readable(fd, quietMs, stopping)) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        std::vector<Telnet::Command> commands;
        // `data` grows over the reads, while `commands` is new each time and dropped.
        decoder.Feed(reinterpret_cast<const uint8_t*>(buffer), size_t(n), data, commands);
    }
    return QByteArray::fromStdString(data);
}

std::vector<Telnet::Command> ScriptedConnection::ReadCommands(int quietMs) {
    Telnet::Decoder decoder;
    std::string data;
    std::vector<Telnet::Command> commands;
    char buffer[65536];
    while (readable(fd, quietMs, stopping)) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        decoder.Feed(reinterpret_cast<const uint8_t*>(buffer), size_t(n), data, commands);
        data.clear();
    }
    return commands;
}

// Leaving input unread lets the receive buffer fill and hold the client's writes. POLLRDHUP
// reports the client's end without a read.
bool ScriptedConnection::WaitFor(const std::atomic<bool>& flag, int timeoutMs) {
    for (int waited = 0; !flag && !stopping && waited < timeoutMs; waited += 10) {
        pollfd p{fd, POLLRDHUP, 0};
        if (poll(&p, 1, 10) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            break; // the client went
    }
    // The flag itself is returned, so one set just as the client went or the time ran out still
    // counts.
    return flag;
}

ScriptedServer::ScriptedServer(Script script, int receiveBuffer) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (receiveBuffer > 0) // inherited by every accepted connection
        setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one, which getsockname then reads back.
    bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listen(listener, 4);
    // Started last, since the thread uses the listener at once.
    thread = std::thread([this, script = std::move(script)] { run(script); });
}

// The thread polls the listener until it ends, so the join comes before the close. A running
// script must return first; the connection's waits end early on `stopping`.
ScriptedServer::~ScriptedServer() {
    stopping = true;
    thread.join();
    close(listener);
}

void ScriptedServer::run(const Script& script) {
    while (!stopping) {
        if (!readable(listener, 50, stopping))
            continue;
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The old count becomes the index: the first connection gets 0 and `accepted` turns 1.
        // Later clients wait in the listen queue until this script returns.
        ScriptedConnection connection(fd, accepted++, stopping);
        script(connection);
        close(fd);
    }
}

QString ScriptedServer::rfc2217Address() const {
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
}

QString ScriptedServer::tcpAddress() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
}
