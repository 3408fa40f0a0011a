// SPDX-License-Identifier: GPL-3.0-or-later
// Where a box stands once a window manager has framed it: on a display of the test's own
// (Xvfb) with openbox running, as on a desktop.
#include "BoxRecorder.h"
#include "FramedDisplay.h"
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
