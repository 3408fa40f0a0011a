// SPDX-License-Identifier: GPL-3.0-or-later
// A paste asks the clipboard's owner beside the window: on a display of the test's own, another
// X client owns the clipboard and either gives its text or never answers.
#include "ClipboardRead.h"
#include "FramedDisplay.h"
#include "ReceiveMemo.h"
#include "SelectionOwner.h"
#include "TestWindow.h"
#include "UpperCaseLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {
FramedDisplay* framed = nullptr;
} // namespace

class TestClipboard : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QApplication::setApplicationName("Tarvex");
        if (!framed->ready() || QGuiApplication::platformName() != "xcb")
            QSKIP("Xvfb or openbox is not installed");
    }
    void aPasteNeverHoldsTheWindow_data();
    void aPasteNeverHoldsTheWindow();
    void pastesLandInTheOrderAsked();
};

void TestClipboard::aPasteNeverHoldsTheWindow_data() {
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("an owner that answers, Ctrl+V") << true << "Ctrl+V" << QString("HELLO 中");
    QTest::newRow("an owner that answers, the middle button (PRIMARY)")
        << true << "middle" << QString("HELLO 中");
    QTest::newRow("an owner that answers, into the pane") << true << "pane" << QString("HELLO 中");
    QTest::newRow("a hung owner, Ctrl+V") << false << "Ctrl+V" << QString();
    QTest::newRow("a hung owner, the middle button") << false << "middle" << QString();
    QTest::newRow("a hung owner, into the pane") << false << "pane" << QString();
}

void TestClipboard::aPasteNeverHoldsTheWindow() {
    QFETCH(bool, answers);
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    SelectionOwner owner(QByteArray("HELLO 中"), answers);
    QVERIFY(owner.owns());
    w->edtCmd->setText("AB");
    w->edtCmd->setCursorPosition(2);
    const QString paneBefore = w->mem->TextBetween(0, w->mem->CharacterCount());
    QElapsedTimer held;
    held.start();
    if (how == "Ctrl+V")
        QTest::keyClick(w->edtCmd, Qt::Key_V, Qt::ControlModifier);
    else if (how == "middle")
        QTest::mouseClick(w->edtCmd, Qt::MiddleButton, {}, QPoint(w->edtCmd->width() - 4, 4));
    else
        w->mem->paste();
    // The window goes on at once: the owner is asked on a thread of its own.
    QVERIFY2(held.elapsed() < 1000, qPrintable(QString::number(held.elapsed())));
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(ClipboardReadsUnderWay(), 0, int(kClipboardWait.count()) + 3000);
    if (how == "pane") {
        const QString pane = w->mem->TextBetween(0, w->mem->CharacterCount());
        QCOMPARE(pane.contains(QStringLiteral("HELLO 中")), !pasted.isEmpty());
        QCOMPARE(QString(pane).remove(QStringLiteral("HELLO 中")), paneBefore); // nothing else
        QCOMPARE(w->edtCmd->text(), QString("AB")); // the field is left alone
    } else {
        QCOMPARE(w->edtCmd->text(), "AB" + pasted);
    }
}

void TestClipboard::pastesLandInTheOrderAsked() {
    // The middle button's paste, asked of a hung owner of PRIMARY, then Ctrl+V of the
    // program's own copy: read at once, the second waits for the first to end before it lands.
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QGuiApplication::clipboard()->setText("OWN");
    QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
    SelectionOwner owner(QByteArray("HUNG"), false, true);
    QVERIFY(owner.owns());
    w->edtCmd->setText("AB");
    w->edtCmd->setCursorPosition(2);
    QTest::mouseClick(w->edtCmd, Qt::MiddleButton, {}, QPoint(w->edtCmd->width() - 4, 4));
    QCOMPARE(ClipboardReadsUnderWay(), 1);
    QTest::keyClick(w->edtCmd, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->edtCmd->text(), QString("AB")); // not before the first
    QCOMPARE(ClipboardReadsUnderWay(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(ClipboardReadsUnderWay(), 0, int(kClipboardWait.count()) + 3000);
    QCOMPARE(w->edtCmd->text(), QString("ABOWN"));
}

int main(int argc, char** argv) {
    FramedDisplay display;
    framed = &display;
    QApplication application(argc, argv);
    TestClipboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard.moc"
