// SPDX-License-Identifier: GPL-3.0-or-later
// Where a box stands once a window manager has framed it: on a display of the test's own
// (Xvfb) with openbox running, as on a desktop.
#include "BoxRecorder.h"
#include "TestWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Xvfb and openbox, started before the application and ended after it.
class FramedDisplay {
  public:
    FramedDisplay() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        const std::string fd = std::to_string(pipeFds[1]);
        server = spawn(
            {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
            pipeFds[0]);
        close(pipeFds[1]);
        char number[16] = {};
        ssize_t got = 0;
        // Xvfb writes its display's number once it takes connections.
        while (server > 0 && got < ssize_t(sizeof number) - 1) {
            const ssize_t n = read(pipeFds[0], number + got, sizeof number - 1 - size_t(got));
            if (n <= 0 || number[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        close(pipeFds[0]);
        if (got <= 1)
            return;
        display = ":" + std::string(number, size_t(got - 1));
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // openbox runs its start-up command once it manages the screen: windows shown
        // before that would be taken over while they map.
        const std::string started = "/tmp/tarvex-openbox-" + std::to_string(getpid());
        const std::string touch = "touch " + started;
        manager = spawn({"openbox", "--sm-disable", "--startup", touch.c_str()}, -1);
        // Before the application exists (no window yet): at most 10 s.
        for (int i = 0; i < 1000 && manager > 0 && access(started.c_str(), F_OK) != 0; ++i)
            usleep(10000);
        managing = access(started.c_str(), F_OK) == 0;
        unlink(started.c_str());
    }
    ~FramedDisplay() {
        for (const pid_t child : {manager, server})
            if (child > 0) {
                kill(child, SIGTERM);
                waitpid(child, nullptr, 0);
            }
    }
    bool ready() const { return managing; }

  private:
    static pid_t spawn(std::initializer_list<const char*> argv, int closeInChild) {
        std::vector<char*> args;
        for (const char* arg : argv)
            args.push_back(const_cast<char*>(arg));
        args.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            if (closeInChild >= 0)
                close(closeInChild);
            freopen("/dev/null", "w", stderr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return child;
    }

    pid_t server = -1;
    pid_t manager = -1;
    bool managing = false;
    std::string display;
};

FramedDisplay* framed = nullptr;

// A window manager has put its frame (a title bar at least) around the window.
bool isFramed(const QWidget* window) {
    return window->frameGeometry().top() < window->geometry().top();
}
} // namespace

class TestBoxPlacement : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QApplication::setApplicationName("Tarvex");
        if (!framed->ready() || QGuiApplication::platformName() != "xcb")
            QSKIP("Xvfb or openbox is not installed");
    }
    void portErrorBoxLeavesTheToggleInReach();
};

void TestBoxPlacement::portErrorBoxLeavesTheToggleInReach() {
    // The box of a port that failed comes back at every pass until the port is OFF: framed
    // by the window manager, its title bar included, it stands clear of the toggle.
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(isFramed(w.window.get()), 10000);
    BoxRecorder boxes(60 * 60 * 1000); // answered by the test
    w->cboComN->setCurrentIndex(199);  // Com200: no device behind it
    w->cmdCom->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMessageBox*>(top); shown && shown->isVisible())
            box = shown;
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QTRY_VERIFY_WITH_TIMEOUT(isFramed(box), 10000);
    const QRect toggle(w->cmdCom->mapToGlobal(QPoint(0, 0)), w->cmdCom->size());
    QVERIFY2(!box->frameGeometry().intersects(toggle),
             qPrintable(QString("box %1,%2 %3x%4, toggle %5,%6 %7x%8")
                            .arg(box->frameGeometry().x())
                            .arg(box->frameGeometry().y())
                            .arg(box->frameGeometry().width())
                            .arg(box->frameGeometry().height())
                            .arg(toggle.x())
                            .arg(toggle.y())
                            .arg(toggle.width())
                            .arg(toggle.height())));
    // Still over the window, below the toggle.
    QVERIFY(box->frameGeometry().top() > toggle.bottom());
    QVERIFY(w->frameGeometry().intersects(box->frameGeometry()));
    box->done(QMessageBox::Ok);
}

int main(int argc, char** argv) {
    FramedDisplay display;
    framed = &display;
    QApplication application(argc, argv);
    TestBoxPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxplacement.moc"
