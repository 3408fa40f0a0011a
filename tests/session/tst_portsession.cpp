// SPDX-License-Identifier: GPL-3.0-or-later
// A port's session with no window and no widget, on pseudo-terminals: passes that run by
// themselves from the reader's wake-up and asleep at rest, the sender's order, and a failure
// told to every listener. Two sessions at once: tests/pane/tst_twosessions.
#include "AnsiColours.h"
#include "LinkedPort.h"
#include "PortSession.h"
#include "RecordedPane.h"

#include <QTest>
#include <chrono>
#include <deque>
#include <thread>

namespace {
// Counts what a session tells; passes by the sender's looks.
struct Told : SessionListener {
    int passes = 0;
    QList<SystemFailure> failures;
    QByteArray sent;
    void SenderLooked() override { ++passes; }
    void CommandSent(const uint8_t* bytes, uint32_t count) override {
        sent.append(reinterpret_cast<const char*>(bytes), qsizetype(count));
    }
    void Failed(const SystemFailure& failure) override { failures.append(failure); }
};

// A source that writes `bytes` at each pass the line is free, while it has turns left.
struct Source : SendSource {
    TComPort& port;
    QByteArray bytes;
    int turns = 0;
    bool holds = false;
    Source(TComPort& port, QByteArray bytes, int turns, bool holds = false)
        : port(port), bytes(std::move(bytes)), turns(turns), holds(holds) {}
    bool Step(bool lineFree) override {
        if (!lineFree || turns == 0)
            return false;
        --turns;
        return port.Write(reinterpret_cast<const uint8_t*>(bytes.constData()),
                          uint32_t(bytes.size()));
    }
    bool HoldsLine() const override { return holds && turns > 0; }
};

// One port's session as a window would hold it: its port linked to a pseudo-terminal.
struct OnePort {
    explicit OnePort(int number)
        : number(number), linked(QStringLiteral("COM%1").arg(number)), session(pane) {
        session.Port().SetPortsFolder(linked.folder.ports().toStdString());
        session.AddListener(&first);
        session.AddListener(&second);
        session.SetView({true, false, false});
    }
    bool open() { return session.Port().Open(number, 0, 115200, 8, 0, 0); }
    int number;
    LinkedPort linked; // its port object stays closed: the session's port opens the same line
    RecordedPane pane;
    PortSession session;
    Told first, second;
};
} // namespace

class TestPortSession : public QObject {
    Q_OBJECT
  private slots:
    void atRestNoPassRuns();
    void theSenderGoesInItsOrder_data();
    void theSenderGoesInItsOrder();
    void everyListenerHearsAFailure();
    void aSentCommandStandsAfterWhatWasReadBeforeIt();
    void typedBytesGoPacedBeforeAnyCommand();
};

void TestPortSession::atRestNoPassRuns() {
    OnePort a(1);
    QVERIFY(a.open());
    a.session.Run();
    QVERIFY(a.linked.pty.send("hello"));
    QTRY_COMPARE(a.pane.text, QString("hello"));
    // The pass after the last take finds nothing and sets no timer: from then on, ON with
    // nothing coming, nothing runs until the reader wakes the session again.
    QTest::qWait(100);
    const int passes = a.first.passes;
    QTest::qWait(500);
    QCOMPARE(a.first.passes, passes);
    QVERIFY(a.linked.pty.send(" again"));
    QTRY_COMPARE(a.pane.text, QString("hello\n again")); // after the line pause
    QVERIFY(a.first.passes > passes);
}

void TestPortSession::theSenderGoesInItsOrder_data() {
    QTest::addColumn<int>("filePieces");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QByteArray>("atTheBoard");
    // A file on its way holds the line between its pieces: a due repeat goes after its last
    // piece, and no command goes before both are done.
    QTest::newRow("file, then repeat") << 3 << 2 << QByteArray("FFFRR");
    QTest::newRow("file alone") << 3 << 0 << QByteArray("FFF");
    QTest::newRow("repeat alone") << 0 << 2 << QByteArray("RR");
}

void TestPortSession::theSenderGoesInItsOrder() {
    QFETCH(int, filePieces);
    QFETCH(int, repeats);
    QFETCH(QByteArray, atTheBoard);
    OnePort a(1);
    QVERIFY(a.open());
    Source file(a.session.Port(), "F", filePieces, true);
    Source repeat(a.session.Port(), "R", repeats);
    a.session.AddSendSource(&file);
    a.session.AddSendSource(&repeat);
    // Passes as the loop brings them, until every source is done.
    for (int pass = 0; pass < 500 && (file.turns > 0 || repeat.turns > 0); ++pass) {
        a.session.Pass();
        if (file.HoldsLine())
            QVERIFY2(!a.session.CommandsMayGo(), "a command between two pieces of a file");
        QTest::qWait(1);
    }
    QCOMPARE(file.turns + repeat.turns, 0);
    QCOMPARE(a.linked.pty.receive(atTheBoard.size()), atTheBoard);
    QTRY_VERIFY((a.session.Pass(), a.session.CommandsMayGo()));
    // Then a command goes, counted with what it took; sources and commands alike go to the
    // board as they are, and nothing else is written.
    QCOMPARE(a.session.SendCommand("C", true, 0, CheckKind::Xor), std::optional<int32_t>(1));
    QCOMPARE(a.session.SentCount(), 1);
    QCOMPARE(a.linked.pty.receive(1), QByteArray("C"));
    QCOMPARE(a.linked.pty.receive(1, 100), QByteArray());
    QVERIFY(a.first.failures.isEmpty());
}

void TestPortSession::everyListenerHearsAFailure() {
    OnePort a(1);
    QVERIFY(a.open());
    a.session.Run();
    QVERIFY(a.linked.pty.send("before"));
    QTRY_COMPARE(a.pane.text, QString("before"));
    a.linked.pty.closeMaster(); // the board's end goes away
    QTRY_VERIFY(!a.first.failures.isEmpty());
    QCOMPARE(a.second.failures.size(), a.first.failures.size());
    QCOMPARE(FailureText(a.second.failures.first()), FailureText(a.first.failures.first()));
    QCOMPARE(a.pane.text, QString("before")); // what came before stays as it was
}

void TestPortSession::aSentCommandStandsAfterWhatWasReadBeforeIt() {
    OnePort a(1);
    ReceiveView view{true, false, false};
    view.lineEndsOnly = true;
    view.showSent = true;
    a.session.SetView(view);
    QVERIFY(a.open());
    a.session.Run();
    // The prompt is in the reader, not shown yet (no pass ran since): the command goes after it.
    QVERIFY(a.linked.pty.send("> "));
    // The test's own thread, no event loop turning (a pass would take the prompt): at most 2 s
    // for the reader thread to have read two bytes from the pseudo-terminal.
    for (int n = 0; n < 2000 && !a.session.Port().ReceivedWaiting(); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(a.session.Port().ReceivedWaiting());
    QCOMPARE(a.pane.text, QString());
    QCOMPARE(a.session.SendCommand("ver\r", true, 0, CheckKind::Xor), std::optional<int32_t>(4));
    QCOMPARE(AnsiColours::WithoutMarks(a.pane.text), QString("> \nver\r"));
    QCOMPARE(a.first.sent, QByteArray("ver\r"));
    QCOMPARE(a.second.sent, QByteArray("ver\r"));
    QCOMPARE(a.linked.pty.receive(4), QByteArray("ver\r"));
    // The answer, however slowly it comes, is a line of its own after the command.
    QVERIFY(a.linked.pty.send("1."));
    QTRY_COMPARE(AnsiColours::WithoutMarks(a.pane.text), QString("> \nver\r\n1."));
    QTest::qWait(200);
    QVERIFY(a.linked.pty.send("2\n"));
    QTRY_COMPARE(AnsiColours::WithoutMarks(a.pane.text), QString("> \nver\r\n1.2\n"));
    QCOMPARE(a.session.ReceivedCount(), 6); // the command is not counted as received
    QCOMPARE(a.session.SentCount(), 4);
}

void TestPortSession::typedBytesGoPacedBeforeAnyCommand() {
    OnePort a(1);
    QVERIFY(a.open());
    // A paste three pieces long, then a key; a pass hands the port one piece.
    QByteArray paste;
    for (int i = 0; paste.size() < 3 * TypedBytes::kPiece; ++i)
        paste += QByteArray::number(i) + ' ';
    a.session.SendTyped(paste);
    a.session.SendTyped("\r");
    const qsizetype total = paste.size() + 1;
    a.session.Pass();
    QCOMPARE(a.session.Typed().Waiting(), total - TypedBytes::kPiece);
    QCOMPARE(a.session.SentCount(), int(TypedBytes::kPiece));
    QVERIFY(!a.session.CommandsMayGo()); // no command lands inside the paste
    // Passes as the loop brings them: the rest goes as the line takes it, in order.
    QByteArray atTheBoard;
    for (int pass = 0; pass < 2000 && a.session.Typed().Waiting() > 0; ++pass) {
        a.session.Pass();
        atTheBoard += a.linked.pty.receive(1, 5);
    }
    QCOMPARE(a.session.Typed().Waiting(), qsizetype(0));
    while (atTheBoard.size() < total) {
        const QByteArray more = a.linked.pty.receive(int(total - atTheBoard.size()));
        if (more.isEmpty())
            break;
        atTheBoard += more;
    }
    QCOMPARE(atTheBoard, paste + "\r");
    QCOMPARE(a.session.SentCount(), int(total));
    QTRY_VERIFY((a.session.Pass(), a.session.CommandsMayGo()));
    // Closed, the port takes nothing typed, now or at the next open.
    a.session.Port().Close();
    a.session.SendTyped("lost");
    QCOMPARE(a.session.Typed().Waiting(), qsizetype(0));
    QVERIFY(a.open());
    a.session.Pass();
    QCOMPARE(a.linked.pty.receive(1, 100), QByteArray());
}

QTEST_MAIN(TestPortSession)
#include "tst_portsession.moc"
