// SPDX-License-Identifier: GPL-3.0-or-later
// Two ports at once, with no window: each its own session and pane, each pane with two
// listeners. One closes while the other streams; neither hears the other's bytes.
#include "HeardText.h"
#include "LinkedPort.h"
#include "PortSession.h"
#include "ReceiveMemo.h"
#include "ReceivePane.h"

#include <QApplication>
#include <QTest>

namespace {
// What a session tells besides the lines: its passes.
struct Passes : SessionListener {
    int count = 0;
    void SenderLooked() override { ++count; }
};

// One port's session with its pane, as a window holds them.
struct Session {
    explicit Session(int number) : number(number), linked(QStringLiteral("COM%1").arg(number)) {
        session.Port().SetPortsFolder(linked.folder.ports().toStdString());
        session.SetView({true, false, false});
        pane.AddListener(&first);
        pane.AddListener(&second);
        session.AddListener(&passes);
    }
    bool open() { return session.Port().Open(number, 0, 115200, 8, 0, 0); }
    int number;
    LinkedPort linked; // its folder and pseudo-terminal; the session's port opens the line
    ReceiveMemo memo;
    ReceivePane pane{&memo};
    PortSession session{pane};
    HeardText first, second;
    Passes passes;
};
} // namespace

class TestTwoSessions : public QObject {
    Q_OBJECT
  private slots:
    void oneClosesWhileTheOtherStreams();
};

void TestTwoSessions::oneClosesWhileTheOtherStreams() {
    Session a(1);
    Session b(2);
    QVERIFY(a.open() && b.open());
    a.session.Run(); // passes by themselves, from each reader's wake-up and the panes' frames
    b.session.Run();
    QVERIFY(a.linked.pty.send("boot a\n"));
    QVERIFY(b.linked.pty.send("boot b\n"));
    QTRY_VERIFY(a.first.text.contains("boot a") && b.first.text.contains("boot b"));
    // a closes while its last line may still wait in its reader: it is shown first, as the
    // window does at OFF.
    QVERIFY(a.linked.pty.send("last a\n"));
    QTRY_VERIFY(a.session.Port().ReceivedDataWaiting() || a.session.ReceivedCount() == 14);
    a.session.Port().Close();
    a.session.ShowEverythingRead();
    a.pane.Flush();
    QVERIFY2(a.first.text.endsWith("last a\n"), qPrintable(a.first.text));
    const QString aHeard = a.first.text;
    QTest::qWait(200); // a frame still due when it closed comes within this
    const int aPasses = a.passes.count;
    // b streams on: every line, in order, to both its listeners; a hears nothing more.
    QString sent = "boot b\n";
    for (int i = 0; i < 200; ++i) {
        const QByteArray line = "b line " + QByteArray::number(i) + '\n';
        QVERIFY(b.linked.pty.send(line));
        QVERIFY(a.linked.pty.send("never\n"));
        sent += QString::fromLatin1(line);
        if (i % 20 == 0)
            QTest::qWait(1);
    }
    QTRY_COMPARE(b.first.text.size(), sent.size());
    QCOMPARE(b.first.text, sent);
    QCOMPARE(b.second.text, b.first.text);
    QCOMPARE(a.first.text, aHeard);
    QCOMPARE(a.passes.count, aPasses); // its session sleeps: no reader, nothing due
    QVERIFY(b.passes.count > 0);
    QCOMPARE(a.session.ReceivedCount(), int32_t(aHeard.size()));
    QCOMPARE(b.session.ReceivedCount(), int32_t(sent.size()));
    QCOMPARE(a.second.text, a.first.text);
    QVERIFY(!a.first.text.contains("never"));
    QVERIFY(!a.first.text.contains("b line") && !b.first.text.contains("a"));
    QVERIFY(b.linked.failures.isEmpty() && a.linked.failures.isEmpty());
}

QTEST_MAIN(TestTwoSessions)
#include "tst_twosessions.moc"
