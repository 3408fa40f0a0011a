// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal view in the real window: a choice on the pane's menu, kept; a board's output
// drawn, keys typed there sent to the board, and the receive pane and its logs going on behind.
#include "FindBar.h"
#include "LineStore.h"
#include "ModalBoxes.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
QString screenLine(WindowUnderTest& w, int row) {
    const LineStore& store = w.termMemo->Store();
    const qsizetype line = store.End() - w.termMemo->RowsInView() + row;
    return line >= store.First() && line < store.End() ? store.Line(line).toString() : QString();
}
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the board gets, `count` bytes, while the window's loop runs the session's passes.
QByteArray fromBoard(WindowOnPort& w, int count) {
    QByteArray got;
    for (int turn = 0; turn < 600 && got.size() < count; ++turn) {
        QTest::qWait(5);
        got += w.pty.receive(int(count - got.size()), 0);
    }
    return got;
}
} // namespace

class TestTerminalView : public QObject {
    Q_OBJECT
  private slots:
    void theViewIsAChoiceOnThePanesMenuAndKept();
    void keysGoToTheBoardAndItsAnswerIsDrawn();
    void findAndCopyReachTheScrollBack();
    void theKeyboardStaysWithTheTerminalAndCanLeaveIt();
};

void TestTerminalView::theViewIsAChoiceOnThePanesMenuAndKept() {
    TestWindow w(QByteArray("[SYSTEM]\nLanguage=2\n"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Off at a first start: the window as it always was.
    QVERIFY(!w->menuTerminalView->isChecked());
    QVERIFY(w->mem->isVisible() && w->Memo1->isVisible() && w->Memo2->isVisible());
    QVERIFY(!w->termMemo->isVisible());
    emit w->mem->customContextMenuRequested(QPoint(5, 5));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(menu->actions().contains(w->menuTerminalView));
    QCOMPARE(w->menuTerminalView->text(), QString("Terminal view"));
    menu->close();
    w->menuTerminalView->trigger();
    // The terminal takes the pane's and the rulers' place, and the keyboard.
    QVERIFY(w->termMemo->isVisible());
    QVERIFY(!w->mem->isVisible() && !w->Memo1->isVisible() && !w->Memo2->isVisible());
    QCOMPARE(w->termMemo->geometry().topLeft(), w->Memo2->geometry().topLeft());
    QCOMPARE(w->termMemo->geometry().bottomRight(), w->mem->geometry().bottomRight());
    QTRY_VERIFY(w->termMemo->hasFocus());
    // The terminal view has its own menu: on it, the same choices.
    emit w->termMemo->customContextMenuRequested(QPoint(5, 5));
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu && menu->actions().contains(w->menuTerminalView));
    menu->close();
    w.destroy();
    QVERIFY2(w.configText().contains("TerminalView=1\n"), w.configText().constData());
    w.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(w->menuTerminalView->isChecked());
    QVERIFY(w->termMemo->isVisible() && !w->mem->isVisible());
    w->menuTerminalView->trigger();
    QVERIFY(w->mem->isVisible() && w->Memo1->isVisible() && !w->termMemo->isVisible());
}

void TestTerminalView::keysGoToTheBoardAndItsAnswerIsDrawn() {
    WindowOnPort w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w->Session().Run();
    w->checkAsc->setChecked(true);
    w->menuTerminalView->trigger();
    w->btnClear->click();
    QVERIFY(w.pty.send("\x1b[1mlogin:\x1b[0m "));
    QTRY_COMPARE(screenLine(*w, 0), QString("login:")); // blanks at a row's end are not kept
    QTest::keyClicks(w->termMemo, "root");
    QTest::keyClick(w->termMemo, Qt::Key_Return);
    QCOMPARE(fromBoard(w, 5), QByteArray("root\r"));
    QTest::keyClick(w->termMemo, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->termMemo, Qt::Key_Up);
    QCOMPARE(fromBoard(w, 4), QByteArray("\x03\x1b[A"));
    // Return sends the text line end chosen.
    w->LineEnd1[3]->trigger();
    QTest::keyClick(w->termMemo, Qt::Key_Return);
    QCOMPARE(fromBoard(w, 2), QByteArray("\r\n"));
    QTRY_COMPARE(w->labelSend->text(), QString("11"));
    // Nothing typed went into either pane: the board's echo is what shows.
    QVERIFY(w.pty.send("root\r\n# "));
    QTRY_COMPARE(screenLine(*w, 1), QString("#"));
    QCOMPARE(screenLine(*w, 0), QString("login: root"));
    // The receive pane behind it, and so its text log, had the bytes by today's rules.
    w->Pane().Flush();
    QVERIFY2(w->mem->toPlainText().endsWith("login:\x1b[0m \nroot\n# "),
             qPrintable(w->mem->toPlainText()));
    QCOMPARE(w->labelRev->text(), QString::number(15 + 8));
}

void TestTerminalView::findAndCopyReachTheScrollBack() {
    WindowOnPort w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w->Session().Run();
    w->menuTerminalView->trigger();
    QByteArray boot = "needle in the boot log\r\n";
    for (int i = 0; i < 3 * w->termMemo->RowsInView(); ++i)
        boot += "line " + QByteArray::number(i) + "\r\n";
    QVERIFY(w.pty.send(boot));
    QTRY_VERIFY(w->termMemo->Store().Count() > 3 * w->termMemo->RowsInView());
    // The first line left the screen long ago: find takes the scroll-back too, and Ctrl+F,
    // the board's key here, does not open the box; Ctrl+Shift+F does.
    QTest::keyClick(w->termMemo, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!w->termFindBar->isVisible());
    QTest::keyClick(w->termMemo, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(w->termFindBar->isVisible());
    w->termFindBar->text->setText("needle");
    w->termFindBar->FindNext();
    QTRY_COMPARE(w->termMemo->SelectedText(), QString("needle"));
    QCOMPARE(fromBoard(w, 1), QByteArray("\x06")); // Ctrl+F went to the board
    // Ctrl+Shift+C copies the selection; the board gets nothing.
    w->termMemo->setFocus();
    QTest::keyClick(w->termMemo, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The offscreen platform's clipboard is the program's own: read at once, no owner to wait
    // for. The text is what the copy must have put there.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("needle"));
    QCOMPARE(w.pty.receive(1, 100), QByteArray());
    // Save as writes the scroll-back and the screen, as copying all gives them.
    const QString path = w.folder.path() + "/terminal.txt";
    ModalBoxes::SetFileChooserForTesting([path](const QString&, const QString&) { return path; });
    w->menuSavePane->trigger();
    ModalBoxes::SetFileChooserForTesting({});
    QByteArray saved;
    QTRY_VERIFY((saved = readAll(path), saved.contains("line 0\nline 1\n")));
    QVERIFY(saved.startsWith("needle in the boot log\n"));
    QVERIFY(saved.contains("line " + QByteArray::number(3 * w->termMemo->RowsInView() - 1) + "\n"));
}

void TestTerminalView::theKeyboardStaysWithTheTerminalAndCanLeaveIt() {
    WindowOnPort w(WindowOnPort::SwitchedOff);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w->Session().Run();
    w->menuTerminalView->trigger();
    // Switched ON with a click, the keys go to the board, not to the toggle (a Space would
    // switch it OFF again).
    QTest::mouseClick(w->cmdCom, Qt::LeftButton);
    QTRY_VERIFY(w->SwitchedOn());
    QTRY_VERIFY(w->termMemo->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(fromBoard(w, 1), QByteArray(" "));
    QVERIFY(w->SwitchedOn());
    // Alt tapped alone takes nothing away: the menu bar does not take the keys after it.
    QTest::keyClick(w->termMemo, Qt::Key_Alt);
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QCOMPARE(fromBoard(w, 2), QByteArray("ab"));
    QVERIFY(!w.window->menuBar()->activeAction());
    // Ctrl+Tab leaves the pane and sends nothing; Tab alone is the board's.
    QTest::keyClick(w->termMemo, Qt::Key_Tab);
    QCOMPARE(fromBoard(w, 1), QByteArray("\t"));
    QTest::keyClick(w->termMemo, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(!w->termMemo->hasFocus());
    QCOMPARE(w.pty.receive(1, 100), QByteArray());
}

QTEST_MAIN(TestTerminalView)
#include "tst_terminalview.moc"
