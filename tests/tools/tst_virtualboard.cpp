// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual board's command line: wrong arguments are refused before anything starts, and
// the board removes its link in the ports folder however it is stopped.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// Runs the board program as a child process and judges it from outside, by exit status, output and
// the link under ports/. Each test takes its rows from the matching _data() slot and works in a
// fresh temporary folder. The expected exit codes are 2 for refused arguments, 0 for a signalled
// stop or matching bytes, and 3 for a mismatch. The tests that need a live board wait for the link
// to appear before signalling the board or opening the line.
class TestVirtualBoard : public QObject {
    Q_OBJECT
  private slots:
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
    void signalsRemoveTheLink_data();
    void signalsRemoveTheLink();
    void expectFileComparesTheBytes_data();
    void expectFileComparesTheBytes();
};

void TestVirtualBoard::wrongArgumentsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("rate of letters") << QStringList{"stream", "--rate", "abc"};
    QTest::newRow("rate 0") << QStringList{"stream", "--rate", "0"};
    // Has valid number syntax but exceeds a double's range, unlike the rows with letters or
    // trailing text.
    QTest::newRow("rate too large") << QStringList{"stream", "--rate", "1e999"};
    QTest::newRow("rate with a tail") << QStringList{"stream", "--rate", "100x"};
    QTest::newRow("negative seconds") << QStringList{"stream", "--seconds", "-1"};
    QTest::newRow("expect ZZ") << QStringList{"echo", "--expect", "ZZ"};
    QTest::newRow("expect odd digits") << QStringList{"echo", "--expect", "123"};
    QTest::newRow("missing value") << QStringList{"stream", "--rate"};
    QTest::newRow("no mode") << QStringList{"--text"};
    QTest::newRow("unknown argument") << QStringList{"echo", "--fast"};
    QTest::newRow("name leaves the folder") << QStringList{"echo", "--name", "../COM1"};
    QTest::newRow("replay of a missing file") << QStringList{"replay", "/nonexistent/file"};
    QTest::newRow("expect-file missing") << QStringList{"listen", "--expect-file", "/nonexistent"};
    QTest::newRow("expect-file without a path") << QStringList{"listen", "--expect-file", ""};
    // The program's own binary serves as a file that exists, so only the pairing of the two
    // options is at fault.
    QTest::newRow("expect and expect-file")
        << QStringList{"listen", "--expect", "12", "--expect-file", VIRTUAL_BOARD};
}

void TestVirtualBoard::wrongArgumentsAreRefused() {
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString ports = dir.path() + "/ports";
    QProcess board;
    // The row's arguments come last so that `--rate` without a value really ends the command line.
    board.start(VIRTUAL_BOARD, QStringList{"--ports", ports} + arguments);
    QVERIFY(board.waitForFinished(10000));
    QCOMPARE(board.exitStatus(), QProcess::NormalExit);
    QCOMPARE(board.exitCode(), 2);
    const QByteArray said = board.readAllStandardError();
    QCOMPARE(said.count('\n'), 1);
    QVERIFY(said.startsWith("virtual-board: "));
    QVERIFY(!QFileInfo::exists(ports + "/COM1"));
}

void TestVirtualBoard::signalsRemoveTheLink_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestVirtualBoard::signalsRemoveTheLink() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString link = dir.path() + "/ports/COM1";
    // Twice with the same name: a link left behind would make the second run fail.
    for (const char* mode : {"echo", "stream"}) {
        QProcess board;
        board.start(VIRTUAL_BOARD, {"--ports", dir.path() + "/ports", mode});
        QVERIFY(board.waitForStarted());
        // A signal sent before the link exists would prove nothing about its removal.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);
        ::kill(pid_t(board.processId()), signal);
        QVERIFY(board.waitForFinished(10000));
        // A process killed by the signal itself would give CrashExit, so this shows that the board
        // handled it and left on its own.
        QCOMPARE(board.exitStatus(), QProcess::NormalExit);
        QCOMPARE(board.exitCode(), 0);
        // isSymLink() looks at the entry itself; exists() would follow it and miss a link whose
        // terminal has gone.
        QVERIFY(!QFileInfo(link).isSymLink());
    }
}

void TestVirtualBoard::expectFileComparesTheBytes_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("exitCode");
    // The explicit length keeps the leading zero byte from ending the text. The rows derive from
    // these nine bytes: eight with one chopped, ten with one added.
    const QByteArray file("\x00\x01\xFEhello\r\n", 9);
    QTest::newRow("the file's bytes") << file << 0;
    // The length stays right, so only a comparison of contents can catch this row.
    QTest::newRow("one byte differs") << QByteArray(file).replace('h', 'H') << 3;
    QTest::newRow("one byte short") << file.chopped(1) << 3;
    QTest::newRow("one byte more") << file + 'x' << 3;
}

void TestVirtualBoard::expectFileComparesTheBytes() {
    // A listening board compares what it receives with a file, and ends soon after as many
    // bytes as the file holds have come (or at its time-out).
    QFETCH(QByteArray, written);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString expected = dir.path() + "/expected.bin";
    QFile file(expected);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x00\x01\xFEhello\r\n", 9);
    file.close();
    const QString link = dir.path() + "/ports/COM1";
    QProcess board;
    board.start(VIRTUAL_BOARD, {"--ports", dir.path() + "/ports", "listen", "--expect-file",
                                expected, "--timeout", "3"});
    QVERIFY(board.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);
    const int line = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(line >= 0);
    QCOMPARE(::write(line, written.constData(), size_t(written.size())), ssize_t(written.size()));
    // The line stays open until the board has ended, so no hang-up can cut its reading short.
    QVERIFY(board.waitForFinished(10000));
    ::close(line);
    QCOMPARE(board.exitStatus(), QProcess::NormalExit);
    const QByteArray said = board.readAllStandardOutput();
    // Checked before the exit code, so a failure shows what the board said; for one byte more it
    // expects "received 10 bytes: NOT as expected".
    QVERIFY2(said.contains(QByteArray("received ") + QByteArray::number(written.size()) +
                           (exitCode == 0 ? " bytes: as expected" : " bytes: NOT as expected")),
             said.constData());
    QCOMPARE(board.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestVirtualBoard)
#include "tst_virtualboard.moc"
