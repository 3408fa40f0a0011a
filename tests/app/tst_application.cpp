// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: an error escaping an event handler is shown and the program goes on.
#include "BoxRecorder.h"
#include "CloseOnSignal.h"
#include "CommandLine.h"
#include "FakeClock.h"
#include "IniFile.h"
#include "ModalBoxes.h"
#include "TApplication.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

class TestApplication : public QObject {
    Q_OBJECT
  private slots:
    void errorInAnEventIsShown();
    void errorInAWindowHandlerIsShown();
    void terminationSignalClosesTheWindowInOrder();
    void terminationSignalClosesAnOpenErrorBox();
    void terminationSignalClosesTheBoxOfTheClose();
    void terminationSignalWhileABoardReadsNothing();
    void closingWithAMenuOpenEnds_data();
    void closingWithAMenuOpenEnds();
    void atRestNothingWakes_data();
    void atRestNothingWakes();
    void aByteAfterRestWakesTheWindow();
    void commandLine_data();
    void commandLine();
    void settingsOption();
    void withoutADisplayOneLineAndStatus1_data();
    void withoutADisplayOneLineAndStatus1();
};

void TestApplication::errorInAnEventIsShown() {
    BoxRecorder boxes;
    QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
    QTRY_COMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Tarvex"));
    QCOMPARE(boxes.boxes[0].text, QString("handler failed"));
    bool ranAfter = false;
    QTimer::singleShot(0, [&] { ranAfter = true; });
    QTRY_VERIFY(ranAfter);
}

void TestApplication::errorInAWindowHandlerIsShown() {
    WindowOnPort w(WindowOnPort::SwitchedOff);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    BoxRecorder boxes;
    SetMsClockForTesting([]() -> uint32_t { throw std::runtime_error("clock failed"); });
    QTest::mouseClick(w->cmdCom, Qt::LeftButton);
    SetMsClockForTesting({});
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString("clock failed"));
    // The window still answers: the toggle switches off.
    QTest::mouseClick(w->cmdCom, Qt::LeftButton);
    QVERIFY(!w->Port().IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

void TestApplication::terminationSignalClosesTheWindowInOrder() {
    // A logout or `kill` closes the window as its close button does: the settings are saved.
    TestWindow w;
    CloseOnTerminationSignals(w.window.get());
    w->cboRate->setEditText("4800");
    QSignalSpy ended(w.window.get(), &TfrmMain::SessionEnded);
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    RunUntilClosed(*w); // returns once the close has been processed
    QCOMPARE(ended.count(), 1);
    w.destroy();
    QVERIFY(w.configText().contains("BaudRate=4800"));
}

void TestApplication::terminationSignalWhileABoardReadsNothing() {
    // A full command to a board that stopped reading at 9600 baud: the window goes on with
    // its passes while the port keeps the bytes, and a logout still closes it and saves.
    WindowOnPort w;
    CloseOnTerminationSignals(w.window.get());
    QVERIFY(w->Port().IsOpen());
    w->edtCmd->setText(QString("5A ").repeated(65536).trimmed());
    w->btnSend->setEnabled(true);
    w->btnSend->click(); // returns at once
    QCOMPARE(w->Session().SentCount(), 65536);
    w->cboRate->setEditText("4800");
    int passes = 0;
    QTimer::singleShot(0, [&] { QTimer::singleShot(200, [] { raise(SIGTERM); }); });
    QSignalSpy ended(w.window.get(), &TfrmMain::SessionEnded);
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
    counter.start(10);
    RunUntilClosed(*w);
    QCOMPARE(ended.count(), 1);
    QVERIFY(passes > 0);               // the window answered its timers meanwhile
    QVERIFY(!w->btnSend->isEnabled()); // the command was still going out
    w.destroy();
    QVERIFY(w.configText().contains("BaudRate=4800"));
    // What the port kept never reached the board.
    QVERIFY(w.pty.receive(65536, 200).size() < 65536);
}

void TestApplication::terminationSignalClosesAnOpenErrorBox() {
    // The board goes away with the session: its error box must not keep the program alive.
    WindowOnPort w;
    CloseOnTerminationSignals(w.window.get());
    QVERIFY(w->Port().IsOpen());
    BoxRecorder boxes(60000); // a user who never clicks
    boxes.whileOpen = [] { raise(SIGTERM); };
    QTimer::singleShot(0, [&] { w.pty.closeMaster(); });
    QSignalSpy ended(w.window.get(), &TfrmMain::SessionEnded);
    RunUntilClosed(*w);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!boxes.boxes.isEmpty());
    w.destroy();
    QVERIFY(w.configText().contains("SerialPort=1"));
}

void TestApplication::terminationSignalClosesTheBoxOfTheClose() {
    // The settings cannot be written at the close: the box that waits for OK is closed by a
    // termination signal as every other box is, and the program ends with status 1.
    TestWindow w(QByteArray("[SYSTEM]\nLanguage=2\n"));
    CloseOnTerminationSignals(w.window.get());
    QFile::setPermissions(w.folder.config(), QFile::ReadOwner);
    IniFile::SetWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    BoxRecorder boxes(60 * 60 * 1000); // a user who never clicks
    boxes.whileOpen = [] { raise(SIGTERM); };
    w.destroy(); // returns: the signal closed the box
    IniFile::SetWriteForTesting({});
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, "Unable to write to " + w.folder.config());
    QCOMPARE(ModalBoxes::ExitStatus(), 1);
}

namespace {
// Voluntary context switches of the program's threads (the window's, and those it names
// "tarvex-..."): each is a sleep after a wake. A sanitizer's own threads are not counted.
qint64 wakeUps() {
    qint64 total = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QFileInfo& task :
         QDir("/proc/self/task").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(task.filePath() + "/comm");
        if (task.fileName() != self &&
            (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("tarvex-")))
            continue;
        QFile status(task.filePath() + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
    }
    return total;
}
} // namespace

void TestApplication::closingWithAMenuOpenEnds_data() {
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("the window closed") << false;
    QTest::newRow("a termination signal") << true;
}

void TestApplication::closingWithAMenuOpenEnds() {
    // A context menu runs a loop of its own: the close must end it, or the program would go
    // on without a window, its port open.
    QFETCH(bool, bySignal);
    WindowOnPort w;
    CloseOnTerminationSignals(w.window.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTimer::singleShot(50, w.window.get(), [&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                w->edtCmd->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w->edtCmd, &event); // returns when the menu closes
    });
    QTimer::singleShot(300, w.window.get(), [&] {
        if (bySignal)
            raise(SIGTERM);
        else
            w->close();
    });
    bool stuck = false;
    QTimer::singleShot(10000, [&] {
        stuck = true; // still held by the menu: let the test end
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QSignalSpy ended(w.window.get(), &TfrmMain::SessionEnded);
    RunUntilClosed(*w);
    QVERIFY(!stuck);
    QCOMPARE(ended.count(), 1);
    w.destroy();
    QVERIFY(w.configText().contains("[SYSTEM]"));
}

void TestApplication::atRestNothingWakes_data() {
    QTest::addColumn<bool>("lineFailed");
    QTest::newRow("port ON, nothing coming, nothing to send") << false;
    // Its box open: the fault is met again at each pass the user's events bring, not on a
    // timer.
    QTest::newRow("a failed port left ON behind its box") << true;
}

void TestApplication::atRestNothingWakes() {
    // No thread wakes on a timer for two seconds.
    QFETCH(bool, lineFailed);
    WindowOnPort w;
    BoxRecorder boxes(60 * 60 * 1000); // left open
    QVERIFY(w->Port().IsOpen());
    if (lineFailed) {
        w.pty.closeMaster();
        QTimer::singleShot(300, [&] { QVERIFY(!boxes.boxes.isEmpty()); });
    }
    qint64 before = 0;
    qint64 after = 0;
    QTimer::singleShot(500, [&] { before = wakeUps(); });
    QTimer::singleShot(2500, [&] {
        after = wakeUps();
        w->close();
    });
    RunUntilClosed(*w);
    // The measurement's own timer wakes the window once; a loop that polled every 5 ms would
    // have woken 400 times.
    QVERIFY2(after - before <= 6, qPrintable(QString::number(after - before)));
    QCOMPARE(w->Port().IsOpen(), true); // OFF is the user's, behind the box
    QCOMPARE(boxes.boxes.size(), lineFailed ? 1 : 0);
}

void TestApplication::aByteAfterRestWakesTheWindow() {
    // The window rests with no timer of its own or the test's running; a byte the board sends
    // then must wake it by itself. Only a second later does a call from another thread come:
    // it sees what the window had shown before it woke for the call.
    WindowOnPort w;
    w->checkAsc->setChecked(true);
    int32_t shownBeforeTheCall = -1;
    std::thread board([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        w.pty.send("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        QMetaObject::invokeMethod(
            w.window.get(),
            [&] {
                shownBeforeTheCall = w->Session().ReceivedCount();
                w->close();
            },
            Qt::QueuedConnection);
    });
    RunUntilClosed(*w);
    board.join();
    QCOMPARE(shownBeforeTheCall, 1);
}

void TestApplication::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status"); // -1: the window opens
    QTest::newRow("none") << QStringList{} << -1;
    QTest::newRow("--help") << QStringList{"--help"} << 0;
    QTest::newRow("-h") << QStringList{"-h"} << 0;
    QTest::newRow("--version") << QStringList{"--version"} << 0;
    QTest::newRow("unknown option") << QStringList{"--port=COM3"} << 2;
    QTest::newRow("an argument") << QStringList{"COM3"} << 2;
    QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << -1;
    QTest::newRow("Qt's option, then --version")
        << QStringList{"-style", "fusion", "--version"} << 0;
}

void TestApplication::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QList<QByteArray> storage{"tarvex"};
    for (const QString& argument : arguments)
        storage << argument.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::optional<int> got = HandleCommandLine(int(storage.size()), argv.data());
    QCOMPARE(got.value_or(-1), status);
}

void TestApplication::settingsOption() {
    auto run = [](const QStringList& arguments, QString& folder) {
        QList<QByteArray> storage{"tarvex"};
        for (const QString& argument : arguments)
            storage << argument.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return HandleCommandLine(int(storage.size()), argv.data(), &folder);
    };
    QTemporaryDir dir;
    QString folder;
    // Made when missing, with its ports/ folder; the window opens.
    QCOMPARE(run({"--settings", dir.path() + "/boards/com5"}, folder), std::nullopt);
    QCOMPARE(folder, dir.path() + "/boards/com5");
    QVERIFY(QFileInfo(folder + "/ports").isDir());
    // A relative folder is taken from where the program starts.
    const QString started = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QCOMPARE(run({"--settings=com3"}, folder), std::nullopt);
    QDir::setCurrent(started);
    QCOMPARE(folder, dir.path() + "/com3");
    // Without a folder, or one that cannot be made: the program ends with a status.
    folder.clear();
    QCOMPARE(run({"--settings="}, folder), std::optional<int>(2));
    QCOMPARE(run({"--settings"}, folder), std::optional<int>(2));
    QCOMPARE(run({"--settings", "/proc/no/such"}, folder), std::optional<int>(1));
    QVERIFY(folder.isEmpty());
}

void TestApplication::withoutADisplayOneLineAndStatus1_data() {
    QTest::addColumn<QString>("display"); // empty: none set
    QTest::newRow("no DISPLAY") << QString();
    // A display number no X server listens on here (a bench's or a user's Xvfb may hold :77).
    int free = 77;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(free)))
        ++free;
    QTest::newRow("DISPLAY of no server") << QStringLiteral(":%1").arg(free);
}

void TestApplication::withoutADisplayOneLineAndStatus1() {
    QFETCH(QString, display);
    QTemporaryDir folder; // the program's settings stay out of the build tree
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", folder.path());
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TARVEX_PROGRAM, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(program.exitCode(), 1);
    const QByteArray said = program.readAllStandardError();
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.startsWith("tarvex: cannot open a window: no display"), said.constData());
}

int main(int argc, char* argv[]) {
    TApplication application(argc, argv); // the program's own application object
    QApplication::setApplicationName("Tarvex");
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
