// The application object: an error escaping an event handler is shown and the program goes on.
#include "BoxRecorder.h"
#include "FakeClock.h"
#include "TApplication.h"
#include "WindowOnPort.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

class TestApplication : public QObject {
    Q_OBJECT
  private slots:
    void errorInAnEventIsShown();
    void errorInAWindowHandlerIsShown();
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
    QVERIFY(!w->port.IsOpen());
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
}

int main(int argc, char* argv[]) {
    TApplication application(argc, argv); // the program's own application object
    QApplication::setApplicationName("Tarvex");
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
