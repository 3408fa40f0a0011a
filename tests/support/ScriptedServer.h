// SPDX-License-Identifier: GPL-3.0-or-later
// A misbehaving network serial server of the test's own on loopback: each connection runs
// a script in the server's thread, for the peers that Debian's ser2net never plays (one that
// stops reading, floods, falls silent or ends the connection at a chosen moment).
#pragma once

#include "TelnetCodec.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class ScriptedConnection {
  public:
    ScriptedConnection(int fd, int index, const std::atomic<bool>& stopping)
        : fd(fd), index(index), stopping(stopping) {}
    const int fd;
    const int index; // 0 for the first connection

    // Answers the client's options and line settings as a good RFC 2217 server does, until
    // its purge request; the answer to that comes only when `answerPurge`, with the data
    // `before` ahead of it and `after` behind it in one write. Without `answerSettings` it
    // agrees to the options and then answers nothing until the client goes. False when the
    // client went.
    bool AnswerSwitchOn(bool answerPurge = true, const QByteArray& before = {},
                        const QByteArray& after = {}, bool answerSettings = true);
    // Answers nothing at all until the client goes.
    void StaySilent();
    // Sends board data, each 0xFF doubled.
    bool SendData(const QByteArray& data);
    bool SendRaw(const QByteArray& bytes);
    // The data bytes that come until nothing came for `quietMs` or the client went.
    QByteArray ReadData(int quietMs = 300);
    // The Telnet commands that come until nothing came for `quietMs`; their data is dropped.
    std::vector<Telnet::Command> ReadCommands(int quietMs = 300);
    // Waits for the flag, reading nothing meanwhile; false when the client went first (or
    // the server ends).
    bool WaitFor(const std::atomic<bool>& flag, int timeoutMs = 30000);

  private:
    const std::atomic<bool>& stopping;
};

class ScriptedServer {
  public:
    using Script = std::function<void(ScriptedConnection&)>;
    // Listens on a loopback port of its own; `receiveBuffer` > 0 makes each connection's
    // receive buffer that small, so that a script that stops reading soon holds the client.
    explicit ScriptedServer(Script script, int receiveBuffer = 0);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    QString rfc2217Address() const;
    QString tcpAddress() const;
    // Connections accepted so far.
    int connections() const { return accepted; }
    // Set by the test to let a waiting script go on.
    std::atomic<bool> release{false};

  private:
    void run(const Script& script);
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::thread thread;
};
