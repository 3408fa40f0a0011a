// SPDX-License-Identifier: GPL-3.0-or-later
// The window answers clicks while a board refuses to read a full command, and while a network
// server floods it with data and option requests and reads nothing.
#include "Benchmarks.h"

#include "BenchWindow.h"
#include "ClickProbe.h"
#include "ScriptedServer.h"
#include "TelnetCodec.h"
#include "UpperCaseLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {
// Answers the switch-on, then sends board data and option requests as fast as the socket takes
// them, reading nothing.
void flood(ScriptedConnection& c) {
    if (!c.AnswerSwitchOn())
        return;
    const QByteArray data = QByteArray::fromStdString(
        Telnet::EncodeData(reinterpret_cast<const uint8_t*>("flood of board data\r\n"), 21));
    const QByteArray requests =
        QByteArray::fromStdString(Telnet::Negotiation(Telnet::kDo, 1)).repeated(300);
    const QByteArray chunk = (data + requests).repeated(16);
    while (c.SendRaw(chunk)) {
    }
}
} // namespace

void StallClickBench(int seconds, bool network) {
    // 9600 baud: a full command takes 68 s to go out even to a board that reads.
    BenchWindow bench(9600);
    std::unique_ptr<ScriptedServer> server;
    if (network) {
        server = std::make_unique<ScriptedServer>(flood, 4096);
        const QString entry = bench.folder.path() + "/ports/COM1";
        QFile::remove(entry);
        QFile file(entry);
        file.open(QIODevice::WriteOnly);
        file.write(server->rfc2217Address().toUtf8() + "\n");
    }
    WindowUnderTest& w = *bench.seen;
    w.edtCmd->setText(QString("5A ").repeated(65536).trimmed());
    int sends = 0;
    QTimer::singleShot(0, &w.window, [&] {
        w.cmdCom->click();
        // The board (or the server) reads nothing from here on; each send is a full command.
        QTimer* sender = new QTimer(&w.window);
        QObject::connect(sender, &QTimer::timeout, &w.window, [&] {
            if (w.btnSend->isEnabled()) {
                w.btnSend->click();
                ++sends;
            }
        });
        sender->start(50);
    });
    QTimer::singleShot(seconds * 1000, &w.window, [&] { w.close(); });
    ClickProbe clicks(w.checkDTR);
    RunUntilClosed(w);
    clicks.stop();
    w.Port().Close(); // the server's thread ends with the connection
    std::printf("%s, %d s, %d full commands sent: %s; within 100 ms: %s\n",
                network ? "server flooding and reading nothing"
                        : "board reading nothing at 9600 baud",
                seconds, sends, clicks.report().c_str(),
                clicks.longest() > 0 && clicks.longest() < 100 ? "yes" : "no");
}
