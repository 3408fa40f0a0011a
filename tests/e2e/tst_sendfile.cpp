// SPDX-License-Identifier: GPL-3.0-or-later
// "Send a file…" in the real window against a pseudo-terminal and the virtual board: the bytes
// arrive as they are and in order, the counter and the log say what went, and every way a send
// ends leaves the port, the command and the count as it should.
#include "BoxRecorder.h"
#include "FileSending.h"
#include "ModalBoxes.h"
#include "Scenario.h"
#include "SendProgress.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

class TestSendFile : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void cleanup() { ModalBoxes::SetFileChooserForTesting({}); }
    void pieceAndProgress_data();
    void pieceAndProgress();
    void fileArrivesAsItIs_data();
    void fileArrivesAsItIs();
    void stopsPartWay_data();
    void stopsPartWay();
    void faultsStopWithOneBox_data();
    void faultsStopWithOneBox();
    void aRepeatedCommandWaitsForTheFile();
    void virtualBoardReceivesTheWholeFile_data();
    void virtualBoardReceivesTheWholeFile();
};

namespace {
// Every byte value, in an order that no shift of the file matches.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // 7 is odd, so i * 7 alone would visit all 256 values and then repeat every 256 bytes. The i /
    // 251 term breaks that period: byte 0 is 0, but byte 256 is (1792 + 1) & 0xFF = 1. A lost or
    // doubled block of 256 bytes therefore shows up in the comparison.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // The QFile closes on return, which flushes its buffer, so the file is complete on disk before
    // the window opens it.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file dialog answered with `path`, as the user would; counts the questions.
void choose(const QString& path, int* asked = nullptr) {
    // One chooser answers every file question, for the log as well as for the file to send, and
    // the latest call wins. It stays set until replaced or until cleanup, so `asked` must live as
    // long as the test can still open a dialog.
    ModalBoxes::SetFileChooserForTesting([path, asked](const QString&, const QString&) {
        if (asked)
            ++*asked;
        return path;
    });
}

// Runs the window's passes and reads the board's end until `done`, at most `timeoutMs`.
bool passUntil(WindowOnPort& w, QByteArray& arrived, const std::function<bool()>& done,
               int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        ReceivePass(*w);
        arrived += w.pty.receive(INT_MAX, 0);
    }
    return true;
}

// Switched on at `baud`, the log menu in English, a text log running.
void switchOn(WindowOnPort& w, const QString& baud, const QString& logPath) {
    // The language comes first, because the tests compare box texts and log reasons in English.
    w->menuEnglish->trigger();
    w->cboRate->setCurrentText(baud);
    // The button is a toggle, so the window has to be OFF when it comes here.
    w->cmdCom->click();
    // This leaves the chooser answering with the log's path. Callers must call choose again with
    // their own file before they trigger the send.
    choose(logPath);
    w->menuStartLog->trigger();
}

// The log's lines that follow its time stamp, without the port's ON and OFF lines.
QStringList fileLines(const QString& logPath) {
    QStringList found;
    for (const QString& line : QString::fromUtf8(fileText(logPath)).split('\n', Qt::SkipEmptyParts))
        if (line.mid(23).startsWith(" TX") || line.mid(23).startsWith(" STOP"))
            found << line.mid(24);
    return found;
}
} // namespace

void TestSendFile::pieceAndProgress_data() {
    // The expected pieces all agree with baud / 550 rounded down and held between 1 and 65536:
    // 9600 / 550 = 17.45 gives 17, 921600 / 550 = 1675.6 gives 1675, 300 / 550 is below one and
    // gives 1, and 100000000 / 550 = 181818 is cut to 65536. At ten bits a byte that is about 18
    // ms of line time for a piece.
    QTest::addColumn<uint32_t>("baud");
    QTest::addColumn<uint32_t>("piece");
    QTest::newRow("300 baud: a byte at a time") << 300u << 1u;
    QTest::newRow("9600") << 9600u << 17u;
    QTest::newRow("115200") << 115200u << 209u;
    QTest::newRow("921600") << 921600u << 1675u;
    QTest::newRow("beyond any UART: one chunk") << 100000000u << 65536u;
}

void TestSendFile::pieceAndProgress() {
    QFETCH(uint32_t, baud);
    QFETCH(uint32_t, piece);
    QCOMPARE(FileReader::PieceBytes(baud), piece);
    // The progress line: nothing but the counts until the rate means something.
    QCOMPARE(SendProgress::Describe(0, 0, 0, true), QString("Opening the file…"));
    QCOMPARE(SendProgress::Describe(512, 1024, 100, true), QString("512 of 1024 bytes"));
    QCOMPARE(SendProgress::Describe(46080, 92160, 1000, true),
             QString("46080 of 92160 bytes - 45.0 KB/s - 0:01 left"));
    QCOMPARE(SendProgress::Describe(1000, 3601000, 1000, true),
             QString("1000 of 3601000 bytes - 1000 B/s - 1:00:00 left"));
    QCOMPARE(SendProgress::Describe(46080, 92160, 1000, false),
             QString("46080 / 92160 字节 - 45.0 KB/s - 剩余 0:01"));
}

void TestSendFile::fileArrivesAsItIs_data() {
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<bool>("checkByte");
    // Neither the command's mode, its check byte nor its line end touch a file's bytes.
    QTest::newRow("300 KB, hex command with check byte") << "921600" << 300 * 1024 << false << true;
    QTest::newRow("300 KB, text command ending CR LF") << "921600" << 300 * 1024 << true << false;
    QTest::newRow("five bytes at 300 baud, one a piece") << "300" << 5 << true << true;
}

void TestSendFile::fileArrivesAsItIs() {
    QFETCH(QString, baud);
    QFETCH(int, size);
    QFETCH(bool, asText);
    QFETCH(bool, checkByte);
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    const QString logPath = w.folder.path() + "/session.log";
    const QString path = w.folder.path() + "/firmware.bin";
    const QByteArray content = pattern(size);
    QVERIFY(writeFile(path, content));
    QVERIFY(!w->menuSendFile->isEnabled()); // greyed while OFF
    switchOn(w, baud, logPath);
    QVERIFY(w->menuSendFile->isEnabled());
    w->checkSasc->setChecked(asText);
    w->checkEcc->setChecked(checkByte);
    w->LineEnd1[3]->trigger();
    const QString command = asText ? "AT" : "41 54";
    w->edtCmd->setText(command);
    const int entries = w->lstvCmd->topLevelItemCount();

    int asked = 0;
    choose(path, &asked);
    w->menuSendFile->trigger();
    QCOMPARE(asked, 1);
    QVERIFY(w->SendingFile());
    QVERIFY(w->Progress() && w->Progress()->isVisible());
    QVERIFY(!w->menuSendFile->isEnabled());
    QByteArray arrived;
    // Halfway, a command and a second file are refused: nothing lands between two pieces.
    QVERIFY(passUntil(
        w, arrived, [&] { return w->Session().SentCount() >= size / 2; }, 60000));
    QVERIFY(!w->btnSend->isEnabled());
    emit w->btnSend->clicked(); // as a click that comes all the same
    w->menuSendFile->trigger();
    QCOMPARE(asked, 1);
    QVERIFY(passUntil(
        w, arrived, [&] { return !w->SendingFile(); }, 60000));
    QVERIFY(passUntil(
        w, arrived, [&] { return arrived.size() >= size; }, 5000));
    QVERIFY(passUntil(
        w, arrived, [&] { return w->btnSend->isEnabled(); }, 5000));
    arrived += w.pty.receive(INT_MAX, 100);
    QCOMPARE(arrived.size(), content.size());
    QVERIFY(arrived == content); // byte for byte, in order
    QCOMPARE(w->Session().SentCount(), size);
    QCOMPARE(w->labelSend->text(), QString::number(size));
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(w->menuSendFile->isEnabled());
    QVERIFY(!w->findChild<SendProgress*>() || !w->findChild<SendProgress*>()->isVisible());
    // What the send leaves alone.
    QCOMPARE(w->edtCmd->text(), command);
    QCOMPARE(w->checkSasc->isChecked(), asText);
    QCOMPARE(w->checkEcc->isChecked(), checkByte);
    QCOMPARE(w->lstvCmd->topLevelItemCount(), entries);
    QCOMPARE(w->Session().ReceivedCount(), 0);
    QVERIFY(w->SwitchedOn() && w->Port().IsOpen());
    // The log has the file as one line, not its bytes.
    w->menuStopLog->trigger();
    QCOMPARE(fileLines(logPath), QStringList{QString("TX file firmware.bin (%1 bytes)").arg(size)});
    // The next command goes out as before, with its line end and check byte.
    w->btnSend->click();
    const int commandBytes = (asText ? 4 : 2) + (checkByte ? 1 : 0);
    QCOMPARE(w.pty.receive(commandBytes, 2000).size(), commandBytes);
    QCOMPARE(w->Session().SentCount(), size + commandBytes);
}

void TestSendFile::aRepeatedCommandWaitsForTheFile() {
    // A command repeating every 10 ms while a file goes: it goes before the file and after it,
    // never between two pieces.
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    const QString path = w.folder.path() + "/firmware.bin";
    const QByteArray content = pattern(96 * 1024);
    QVERIFY(writeFile(path, content));
    switchOn(w, "921600", w.folder.path() + "/session.log");
    w->checkSasc->setChecked(true);
    w->edtCmd->setText("PING");
    QVERIFY(w->StartRepeat("10 ms"));
    QVERIFY(w->Repeating());
    QByteArray arrived;
    QVERIFY(passUntil(
        w, arrived, [&] { return w->RepeatCount() >= 3; }, 5000));
    choose(path);
    w->menuSendFile->trigger();
    QVERIFY(w->SendingFile());
    QVERIFY(passUntil(
        w, arrived, [&] { return w->Session().SentCount() >= 48 * 1024; }, 60000));
    // The period ends while the line is free between two pieces.
    QTest::qWait(40);
    QVERIFY(passUntil(
        w, arrived, [&] { return !w->SendingFile(); }, 60000));
    const int countAfterFile = w->RepeatCount();
    QVERIFY(passUntil(
        w, arrived, [&] { return w->RepeatCount() >= countAfterFile + 3; }, 5000));
    w->btnSend->click(); // stops the repeat
    arrived += w.pty.receive(INT_MAX, 200);
    const qsizetype at = arrived.indexOf(content);
    QVERIFY2(at >= 0,
             qPrintable(QString("PING at %1 of the file").arg(arrived.indexOf("PING", 12))));
    QCOMPARE(arrived.left(at), QByteArray("PING").repeated(int(at / 4)));
    const QByteArray after = arrived.mid(at + content.size());
    QVERIFY(after.size() >= 12);
    QCOMPARE(after, QByteArray("PING").repeated(int(after.size() / 4)));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestSendFile::stopsPartWay_data() {
    // `how` picks the action in the test body, and `logged` is the reason that must close the
    // log's STOP line.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("logged");
    QTest::newRow("Cancel") << "cancel"
                            << "cancelled";
    QTest::newRow("the progress window closed") << "close progress"
                                                << "cancelled";
    QTest::newRow("OFF") << "off"
                         << "switched off";
    QTest::newRow("a new baud rate while ON") << "reopen"
                                              << "the port was opened again with new settings";
    QTest::newRow("the main window closed") << "close window"
                                            << "the window closed";
}

void TestSendFile::stopsPartWay() {
    QFETCH(QString, how);
    QFETCH(QString, logged);
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    const QString logPath = w.folder.path() + "/session.log";
    const QString path = w.folder.path() + "/image.bin";
    const int size = 300 * 1024;
    const QByteArray content = pattern(size);
    QVERIFY(writeFile(path, content));
    switchOn(w, "921600", logPath);
    choose(path);
    w->menuSendFile->trigger();
    QByteArray arrived;
    QVERIFY(passUntil(
        w, arrived, [&] { return w->Session().SentCount() >= 64 * 1024; }, 60000));
    // The board stops reading for a while: the line's queue fills and the port keeps the rest.
    QElapsedTimer unread;
    unread.start();
    while (!unread.hasExpired(300))
        ReceivePass(*w);
    const int32_t handed = w->Session().SentCount(); // to the port
    if (how == "cancel")
        w->Progress()->CancelButton()->click();
    else if (how == "close progress")
        w->Progress()->close();
    else if (how == "off")
        w->cmdCom->click();
    else if (how == "reopen") {
        w->cboRate->setCurrentText("460800");
        emit w->cboRate->activated(w->cboRate->currentIndex());
    } else
        w->close();
    QVERIFY(!w->SendingFile());
    const int32_t went = w->Session().SentCount();
    QVERIFY(went < size);
    QVERIFY(went <= handed);
    QCOMPARE(w->labelSend->text(), QString::number(went));
    // Nothing more is handed over; what the port took goes out, unless the port closed.
    const bool portStays = how == "cancel" || how == "close progress" || how == "reopen";
    if (how != "close window") {
        passUntil(
            w, arrived, [] { return false; }, 500);
        QCOMPARE(w->Session().SentCount(), went);
    }
    arrived += w.pty.receive(INT_MAX, 200);
    QVERIFY(arrived == content.left(arrived.size())); // in order, nothing else
    // What the close dropped unsent (what the port kept; a pseudo-terminal tells nothing of
    // its own queue) is not counted.
    if (how == "cancel" || how == "close progress")
        QCOMPARE(arrived.size(), went);
    else
        QVERIFY(arrived.size() <= went);
    if (how == "off" || how == "reopen")
        QVERIFY2(went < handed, qPrintable(QString("%1 of %2").arg(went).arg(handed)));
    if (how == "off") {
        w->cmdCom->click(); // ON again: what the OFF dropped is not taken off twice
        QVERIFY(w->Port().IsOpen());
        QCOMPARE(w->Session().SentCount(), went);
        w->cmdCom->click();
        QCOMPARE(w->Session().SentCount(), went);
    }
    QVERIFY(!w->findChild<SendProgress*>() || !w->findChild<SendProgress*>()->isVisible());
    // A new baud rate is the user's choice too, but its end of the file is not: it says so.
    QCOMPARE(boxes.boxes.size(), how == "reopen" ? 1 : 0);
    if (how == "reopen") {
        QCOMPARE(boxes.boxes[0].title, QString("Send a file"));
        QCOMPARE(boxes.boxes[0].text, QString("The port was opened again with new settings while "
                                              "image.bin was sent. %1 of %2 bytes were sent.")
                                          .arg(went)
                                          .arg(size));
    }
    if (how == "close window")
        w.destroy(); // ends the log
    else {
        QCOMPARE(w->Port().IsOpen(), portStays);
        QCOMPARE(w->menuSendFile->isEnabled(), portStays);
        if (portStays)
            QVERIFY(passUntil(
                w, arrived, [&] { return w->btnSend->isEnabled(); }, 5000));
        w->menuStopLog->trigger();
    }
    QCOMPARE(fileLines(logPath),
             (QStringList{QString("TX file image.bin (%1 bytes)").arg(size),
                          QString("STOP file image.bin after %1 of %2 bytes: %3")
                              .arg(went)
                              .arg(size)
                              .arg(logged)}));
}

void TestSendFile::faultsStopWithOneBox_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("logged"); // empty: the send never began
    QTest::newRow("missing") << "missing"
                             << "Unable to read image.bin: No such file or directory."
                             << "";
    QTest::newRow("a folder") << "folder"
                              << "image.bin is not a regular file."
                              << "";
    QTest::newRow("a FIFO, nobody writing") << "fifo"
                                            << "image.bin is not a regular file."
                                            << "";
    QTest::newRow("empty") << "empty"
                           << "image.bin is empty."
                           << "";
    QTest::newRow("grows while sent") << "grow"
                                      << "image.bin grew while it was sent."
                                      << "the file grew";
    QTest::newRow("shrinks while sent") << "shrink"
                                        << "image.bin shrank while it was sent."
                                        << "the file shrank";
    // A same-size write in place, as a linker or `cp` over it leaves the file: the bytes read
    // before would go out mixed with the new ones.
    QTest::newRow("rewritten in place while sent") << "rewrite"
                                                   << "image.bin was rewritten while it was sent."
                                                   << "the file was rewritten";
    QTest::newRow("replaced by a rename while sent") << "rename"
                                                     << "image.bin was replaced while it was sent."
                                                     << "the file was replaced";
    QTest::newRow("deleted while sent") << "delete"
                                        << "image.bin was deleted while it was sent."
                                        << "the file was deleted";
    // The port's own box comes too, again at each pass while the fault lasts.
    QTest::newRow("the board goes away")
        << "unplug"
        << "The port failed while image.bin was sent (Input/output error)."
        << "the port failed: Input/output error";
}

void TestSendFile::faultsStopWithOneBox() {
    QFETCH(QString, what);
    QFETCH(QString, said);
    QFETCH(QString, logged);
    WindowOnPort w(WindowOnPort::SwitchedOff);
    BoxRecorder boxes;
    const QString logPath = w.folder.path() + "/session.log";
    const QString path = w.folder.path() + "/image.bin";
    const int size = 300 * 1024;
    const QByteArray content = pattern(size);
    if (what == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (what == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (what == "empty")
        QVERIFY(writeFile(path, QByteArray()));
    else if (what != "missing")
        QVERIFY(writeFile(path, content));
    switchOn(w, "921600", logPath);
    choose(path);
    w->menuSendFile->trigger();
    QByteArray arrived;
    const bool changes = !logged.isEmpty();
    if (changes) {
        QVERIFY(passUntil(
            w, arrived, [&] { return w->Session().SentCount() >= 32 * 1024; }, 60000));
        if (what == "grow") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("more"), 4);
        } else if (what == "shrink") {
            QVERIFY(QFile::resize(path, size / 2));
        } else if (what == "rewrite") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(size - 4096));
            QCOMPARE(file.write(QByteArray(4096, 'N')), 4096);
        } else if (what == "rename") {
            QVERIFY(writeFile(path + ".new", QByteArray(size, 'N')));
            QCOMPARE(::rename(QFile::encodeName(path + ".new").constData(),
                              QFile::encodeName(path).constData()),
                     0);
        } else if (what == "unplug") {
            arrived += w.pty.receive(INT_MAX, 0);
            w.pty.closeMaster();
        } else {
            QVERIFY(QFile::remove(path));
        }
    }
    const bool unplug = what == "unplug";
    QElapsedTimer clock;
    clock.start();
    while (w->SendingFile() && !clock.hasExpired(60000)) {
        ReceivePass(*w);
        if (!unplug)
            arrived += w.pty.receive(INT_MAX, 0);
    }
    QVERIFY(!w->SendingFile());
    const int32_t went = w->Session().SentCount();
    if (!unplug) {
        passUntil(
            w, arrived, [] { return false; }, 300); // what the port took goes out
        arrived += w.pty.receive(INT_MAX, 200);
        QCOMPARE(arrived.size(), went);
    }
    QVERIFY(arrived == content.left(arrived.size()));
    QVERIFY(changes ? went > 0 : went == 0);
    QList<RecordedBox> sendBoxes;
    for (const RecordedBox& box : std::as_const(boxes.boxes))
        if (box.title == "Send a file")
            sendBoxes << box;
    QCOMPARE(sendBoxes.size(), 1);
    QCOMPARE(boxes.boxes.size() == 1, !unplug);
    const QString howFar = went == 0 ? QString("Nothing was sent.")
                                     : QString("%1 of %2 bytes were sent.").arg(went).arg(size);
    QCOMPARE(sendBoxes[0].text, said + ' ' + howFar);
    // The port stays ON; a sound one takes the next file or command.
    QVERIFY(w->Port().IsOpen());
    if (!unplug) {
        QVERIFY(w->menuSendFile->isEnabled());
        QVERIFY(passUntil(
            w, arrived, [&] { return w->btnSend->isEnabled(); }, 5000));
    }
    w->menuStopLog->trigger();
    const QStringList lines = fileLines(logPath);
    if (!changes)
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('|')));
    else
        QCOMPARE(lines, (QStringList{QString("TX file image.bin (%1 bytes)").arg(size),
                                     QString("STOP file image.bin after %1 of %2 bytes: %3")
                                         .arg(went)
                                         .arg(size)
                                         .arg(logged)}));
}

void TestSendFile::virtualBoardReceivesTheWholeFile_data() {
    QTest::addColumn<int>("megabytes");
    QTest::newRow("1 MB") << 1;
    // Paced at the line's rate, about two and a half minutes.
    QTest::newRow("10 MB") << 10;
}

void TestSendFile::virtualBoardReceivesTheWholeFile() {
    // The real window and its own loop, the board a process of its own that compares what it
    // receives with the file (--expect-file).
    QFETCH(int, megabytes);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (megabytes > 1)
        QSKIP("paced at 921600 baud the run takes minutes; under a sanitizer the 1 MB row covers "
              "the same path");
#endif
    TestWindow w;
    const QString path = w.folder.path() + "/large.bin";
    const int size = megabytes * 1024 * 1024;
    QVERIFY(writeFile(path, pattern(size)));
    QProcess board;
    board.start(VIRTUAL_BOARD,
                {"--ports", w.folder.ports(), "listen", "--expect-file", path, "--timeout", "600"});
    QVERIFY(board.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(w.folder.ports() + "/COM1").isSymLink(), 10000);
    choose(path);
    Scenario s;
    s.then("switch on at 921600", [&] {
        w->cboRate->setCurrentText("921600");
        w->cmdCom->click();
        return w->Port().IsOpen();
    });
    s.then("send the file", [&] {
        w->menuSendFile->trigger();
        return w->SendingFile();
    });
    s.then(
        "every byte went", [&] { return !w->SendingFile() && w->Session().SentCount() == size; },
        30000 + megabytes * 20000);
    s.then("out of the port too", [&] { return w->btnSend->isEnabled(); });
    s.run(*w);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join('\n')));
    QVERIFY(board.waitForFinished(20000));
    const QByteArray said = board.readAllStandardOutput();
    QVERIFY2(
        said.contains(QByteArray("received ") + QByteArray::number(size) + " bytes: as expected"),
        said.constData());
    QCOMPARE(board.exitCode(), 0);
}

// Supplies main with a QApplication, which the windows need. The moc output is included below it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSendFile)
#include "tst_sendfile.moc"
