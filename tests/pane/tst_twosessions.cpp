// SPDX-License-Identifier: GPL-3.0-or-later
// Two ports at once, with no window: each its own port, receive stream and pane, each pane with
// two listeners. One closes while the other streams; neither hears the other's bytes.
#include "HeardText.h"
#include "LinkedPort.h"
#include "ReceiveMemo.h"
#include "ReceivePane.h"
#include "ReceiveStream.h"

#include <QApplication>
#include <QTest>
#include <deque>

namespace {
// One port's pieces, as a window holds them for it.
struct Session {
    explicit Session(const QString& comName) : linked(comName) {
        pane.AddListener(&first);
        pane.AddListener(&second);
        linked.port.SetReceivedHandler([] {}); // a reader thread of its own; taken at Pass
    }
    // What the reader kept so far goes through the stream to the pane and its listeners.
    void Pass() {
        std::deque<ReceivedChunk> chunks;
        linked.port.TakeReceived(chunks, SIZE_MAX);
        for (const ReceivedChunk& chunk : chunks)
            stream.Show(chunk.bytes.data(), uint32_t(chunk.bytes.size()), {true, false, false},
                        chunk.wallMs, chunk.msTime);
        pane.Flush();
    }
    LinkedPort linked;
    ReceiveMemo memo;
    ReceivePane pane{&memo};
    ReceiveStream stream{pane};
    HeardText first, second;
};
} // namespace

class TestTwoSessions : public QObject {
    Q_OBJECT
  private slots:
    void oneClosesWhileTheOtherStreams();
};

void TestTwoSessions::oneClosesWhileTheOtherStreams() {
    Session a(QStringLiteral("COM1"));
    Session b(QStringLiteral("COM2"));
    QVERIFY(a.linked.port.Open(1, 0, 115200, 8, 0, 0));
    QVERIFY(b.linked.port.Open(2, 0, 115200, 8, 0, 0));
    QVERIFY(a.linked.pty.send("boot a\n"));
    QVERIFY(b.linked.pty.send("boot b\n"));
    QTRY_VERIFY(
        (a.Pass(), b.Pass(), a.first.text.contains("boot a") && b.first.text.contains("boot b")));
    // a closes; what it read before is shown first, as the window does.
    QVERIFY(a.linked.pty.send("last a\n"));
    QTRY_VERIFY((a.Pass(), a.first.text.contains("last a")));
    a.linked.port.Close();
    const QString aHeard = a.first.text;
    // b streams on: every line, in order, to both its listeners; a hears nothing more.
    QString sent = "boot b\n";
    for (int i = 0; i < 200; ++i) {
        const QByteArray line = "b line " + QByteArray::number(i) + '\n';
        QVERIFY(b.linked.pty.send(line));
        QVERIFY(a.linked.pty.send("never\n"));
        sent += QString::fromLatin1(line);
        if (i % 20 == 0)
            b.Pass();
    }
    QTRY_VERIFY((b.Pass(), b.first.text.size() >= sent.size()));
    a.Pass();
    QCOMPARE(b.first.text, sent);
    QCOMPARE(b.second.text, b.first.text);
    QCOMPARE(a.first.text, aHeard);
    QCOMPARE(a.second.text, a.first.text);
    QVERIFY(!a.first.text.contains("never"));
    QVERIFY(!a.first.text.contains("b line") && !b.first.text.contains("a"));
    QVERIFY(b.linked.failures.isEmpty() && a.linked.failures.isEmpty());
}

QTEST_MAIN(TestTwoSessions)
#include "tst_twosessions.moc"
