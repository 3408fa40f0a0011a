// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's design and life cycle: controls, fonts, rulers, start-up, loop and close.
#include "BoxRecorder.h"
#include "FakeClock.h"
#include "FindBar.h"
#include "ReceiveMemo.h"
#include "ReceivePane.h"
#include "TabControl.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>
#include <sys/stat.h>

// Checks the main window through its real controls: its design values, then its behaviour from
// start-up to close. Every test builds its own window, so none relies on what another left behind;
// a slot whose name ends in _data fills the rows its partner reads with QFETCH. Some tests run a
// single receive pass by hand, while others run the window's blocking loop, so whatever must
// happen during the loop is put on timers before it starts. Destroying the window writes the
// configuration and lets the port go, hence the checks on file and port come after destroy(). The
// clock set for testing outlives a window and has to be put back.
class TestWindow_ : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void windowStartsAtItsDefaultSize();
    void enlargedWindowGivesItsRoomToThePane();
    void widerPaneGivesWiderTextRows();
    void controlGeometry_data();
    void controlGeometry();
    void initialContents();
    void hexRulerStandsOverPairs();
    void decorationNeverTakesFocus();
    void commandFieldIsUpperCase();
    void otherTabChangesNothing();
    void startUpState();
    void firstPassDisablesSend();
    void aPassThatThrowsLosesNothing();
    void onePassTakesAllThatWaits();
    void closeWritesConfigurationThenClosesPort();
    void tabMovesThroughEveryControl_data();
    void tabMovesThroughEveryControl();
    void closingWithABoxOpenEndsInOrder_data();
    void closingWithABoxOpenEndsInOrder();
    void commandFieldUndoesAsAnyField_data();
    void commandFieldUndoesAsAnyField();
    void everyBoxStandsOverTheWindow_data();
    void everyBoxStandsOverTheWindow();
    void eachControlLeavesTheRestAlone_data();
    void eachControlLeavesTheRestAlone();
};

// The window is never shown here, so these are the values that construction alone gives it, before
// a window manager can move or resize anything.
void TestWindow_::windowStartsAtItsDefaultSize() {
    TestWindow w;
    QCOMPARE(w->centralWidget()->size(), QSize(897, 495));
    QCOMPARE(w->minimumSize(), w->size()); // never smaller than that
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w->pos(), QPoint(369, 195));
}

void TestWindow_::enlargedWindowGivesItsRoomToThePane() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Both ruler texts are taken at the default size, as the measure for the enlarged window and
    // again for the return to the default.
    const QString columns = w->Memo2->toPlainText();
    const QString rows = w->Memo1->toPlainText();
    w->resize(w->size() + QSize(300, 200));
    // A shown window takes its new size through events, so the check is retried until it holds.
    // The 300 by 200 added to 897 x 495 must all reach the central widget: 1197 x 695. The checks
    // after it can then compare at once.
    QTRY_COMPARE(w->centralWidget()->size(), QSize(1197, 695));
    // The pane takes the whole gain: 593 + 300 = 893 wide and 201 + 200 = 401 high. The list and
    // the command field grow in width only, and what stands to the right of them moves by 300 with
    // its size kept.
    QCOMPARE(w->mem->geometry(), QRect(32, 288, 893, 401));
    QCOMPARE(w->lstvCmd->geometry(), QRect(8, 8, 917, 177));
    QCOMPARE(w->edtCmd->geometry(), QRect(8, 224, 821, 20));
    QCOMPARE(w->Edit1->geometry(), QRect(836, 224, 41, 20));
    QCOMPARE(w->btnSend->geometry(), QRect(940, 248, 57, 25));
    QCOMPARE(w->tabMenu->geometry(), QRect(1012, 8, 177, 473));
    // What the room does not go to stays where it was.
    QCOMPARE(w->cmdCom->geometry(), QRect(480, 192, 49, 25));
    QCOMPARE(w->edtPrj->geometry(), QRect(8, 200, 89, 20));
    // The row ruler numbers the rows the taller pane shows; a row still holds 32 bytes.
    QCOMPARE(w->Memo2->toPlainText(), columns);
    QVERIFY(w->Memo1->toPlainText().startsWith(rows + "\n19"));
    // The find box stands over the pane's foot, as wide as it.
    QCOMPARE(w->findBar->geometry().bottom(), w->mem->geometry().bottom() - 1);
    QCOMPARE(w->findBar->width(), w->mem->width() - 18);

    // The size is kept, and comes back.
    w.destroy();
    QVERIFY2(w.configText().contains("[WINDOW]\nWidth=1197\nHeight=695\n"),
             w.configText().constData());
    // The same folder is used again, so the new window reads the file that destroy() has just
    // written. Without the destroy() there would be no saved size to come back to.
    w.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // The test's screen (800 x 800) is narrower than the window ever is: the width is cut to
    // the default there, the height comes back.
    QTRY_COMPARE(w->centralWidget()->height(), 695);
    QCOMPARE(w->mem->height(), 401);
    // Back at the default size every control is where it always was, and the file says
    // nothing more of it than it did.
    w->resize(w->minimumSize());
    QTRY_COMPARE(w->centralWidget()->size(), QSize(897, 495));
    QCOMPARE(w->mem->geometry(), QRect(32, 288, 593, 201));
    QCOMPARE(w->Memo2->toPlainText(), columns);
    QCOMPARE(w->Memo1->toPlainText(), rows);
    w.destroy();
    QVERIFY(w.configText().contains("[WINDOW]\nWidth=897\nHeight=495\n"));

    // A size from a file that is smaller than the window can be is not taken, and one larger
    // than the screen is cut to it.
    TestWindow small("[WINDOW]\r\nWidth=100\r\nHeight=-5\r\n");
    // Both values are refused here: 100 is less than the minimum width, and -5 is no height at
    // all. The window falls back to its minimum, which is also its default.
    QCOMPARE(small->size(), small->minimumSize());
    TestWindow large("[WINDOW]\r\nWidth=5000\r\nHeight=5000\r\n");
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The expected size is the screen's, but never less than the minimum. On a screen 800 wide the
    // width stays at the minimum, because the content alone needs 897, and the window then reaches
    // past the screen's edge.
    QCOMPARE(large->height(), std::max(screen.height(), large->minimumHeight()));
    QCOMPARE(large->width(), std::max(screen.width(), large->minimumWidth()));
    QVERIFY(QRect(QPoint(0, 0), screen).contains(large->pos()));
    // Untouched, the file keeps its own size, not the one this screen cut it to.
    large.destroy();
    // The carriage returns show that the section was left as it stood; a section written anew, as
    // in the first part of this test, ends its lines with a plain line feed.
    QVERIFY2(large.configText().contains("[WINDOW]\r\nWidth=5000\r\nHeight=5000\r\n"),
             large.configText().constData());
}

void TestWindow_::widerPaneGivesWiderTextRows() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QCOMPARE(w->mem->TextColumns(), ReceiveMemo::kColumns); // the default size's 96, as always
    w->resize(w->size() + QSize(300, 0));
    // At the default size 593 pixels hold 96 columns, a little over 6 pixels each, so 300 more
    // should bring about 48. Asking for more than 40 leaves room for frame and rounding.
    QTRY_VERIFY(w->mem->TextColumns() > ReceiveMemo::kColumns + 40);
    const int wide = w->mem->TextColumns();
    w->checkAsc->setChecked(true);
    // The pane starts with the help text in it. Clearing first makes row 0 the first row of the
    // bytes shown next, which the row numbers below count on.
    w->btnClear->click();
    const QByteArray line(300, 'x');
    // Hands the bytes straight to the session, so no port is needed, and flushes the pane so that
    // its rows can be read at once instead of after a turn of the event loop.
    const auto show = [&](const QByteArray& bytes) {
        w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  uint32_t(bytes.size()));
        w->Pane().Flush();
    };
    show(line);
    QCOMPARE(w->mem->RowText(0).size(), wide);
    // The second row holds what is left of the 300 characters, or a full row if more than that is
    // left. With 160 columns it holds 140; with 146 it holds 146, and the last 8 go to a third
    // row.
    QCOMPARE(w->mem->RowText(1).size(), std::min(wide, 300 - wide));
    // Hex pairs keep the ruler's 32 a row, however wide the pane.
    w->checkAsc->setChecked(false);
    w->btnClear->click();
    show(QByteArray(40, 'A'));
    // Each byte takes three characters, two digits and a blank, so a row of 32 is 96 long. Sending
    // 40 bytes makes sure the first row is full and not merely ended by the data.
    QCOMPARE(w->mem->RowText(0).size(), 3 * 32);
    // Back at the default size, new text wraps at 96 again; the wide rows stay as they came,
    // and the view scrolls across to them.
    w->checkAsc->setChecked(true);
    w->btnClear->click();
    show(line);
    w->resize(w->minimumSize());
    QTRY_COMPARE(w->mem->TextColumns(), ReceiveMemo::kColumns);
    QCOMPARE(w->mem->RowText(0).size(), wide);
    QVERIFY(w->mem->horizontalScrollBar()->maximum() > 0);
    show("\n" + line);
    // The line feed puts the new text on a row of its own. At 96 columns its 300 characters take
    // four rows (96, 96, 96 and 12), so the fourth row from the end is its first, and a full one.
    QCOMPARE(w->mem->RowText(w->mem->RowCount() - 4).size(), ReceiveMemo::kColumns);
}

void TestWindow_::controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    // One row per control: its object name, the object name of its parent, and its rectangle in
    // that parent's coordinates. An empty parent name stands for the central widget. The names
    // must match the object names letter for letter, "chectRTS" included, because the test finds
    // the controls by them.
    const struct {
        const char* name;
        const char* container;
        QRect rect;
    } table[] = {
        {"lstvCmd", "", {8, 8, 617, 177}},
        {"edtPrj", "", {8, 200, 89, 20}},
        {"edtCmd", "", {8, 224, 521, 20}},
        {"edtTxt", "", {8, 248, 617, 20}},
        {"Edit1", "", {536, 224, 41, 20}},
        {"checkEcc", "", {592, 224, 49, 17}},
        {"checkSasc", "", {648, 224, 57, 17}},
        {"cboComN", "", {128, 192, 65, 20}},
        {"cboRate", "", {200, 192, 65, 20}},
        {"cboN", "", {272, 192, 41, 20}},
        {"cboStop", "", {320, 192, 41, 20}},
        {"cboEven", "", {368, 192, 57, 20}},
        {"checkDTR", "", {432, 192, 41, 17}},
        {"chectRTS", "", {432, 208, 41, 17}},
        {"cmdCom", "", {480, 192, 49, 25}},
        {"Memo2", "", {8, 272, 617, 17}},
        {"Memo1", "", {8, 288, 25, 201}},
        {"mem", "", {32, 288, 593, 201}},
        {"btnAdd", "", {640, 64, 57, 25}},
        {"btnInsert", "", {640, 96, 57, 25}},
        {"btnReplace", "", {640, 128, 57, 25}},
        {"btnDel", "", {640, 160, 57, 25}},
        {"btnSend", "", {640, 248, 57, 25}},
        {"btnClear", "", {640, 280, 57, 25}},
        {"checkN", "", {648, 312, 49, 17}},
        {"checkAsc", "", {648, 328, 57, 25}},
        {"groupS", "", {632, 360, 73, 41}},
        {"groupR", "", {632, 408, 73, 41}},
        {"cmdCls", "", {632, 456, 73, 25}},
        {"tabMenu", "", {712, 8, 177, 473}},
        {"groupAvr1", "tabMenu", {8, 40, 161, 81}},
        {"cboAvr", "groupAvr1", {8, 24, 113, 20}},
        {"cboAvrinbps", "groupAvr1", {8, 48, 65, 20}},
        {"groupAvr2", "tabMenu", {8, 136, 161, 185}},
        {"cboAvrcom", "groupAvr2", {80, 24, 73, 20}},
        {"cboAvrbps", "groupAvr2", {80, 56, 73, 20}},
        {"cboAvrbits", "groupAvr2", {80, 88, 73, 20}},
        {"cboAvrstop", "groupAvr2", {80, 120, 73, 20}},
        {"cboAvreven", "groupAvr2", {80, 152, 73, 20}},
        {"groupAvr3", "tabMenu", {8, 336, 161, 49}},
        {"checkAvr", "groupAvr3", {8, 24, 145, 17}},
        {"groupAvr4", "tabMenu", {8, 392, 161, 73}},
        {"edtAvrcmd", "groupAvr4", {8, 16, 145, 20}},
        {"cmdAvrsend", "groupAvr4", {56, 40, 49, 25}},
    };
    for (const auto& row : table)
        QTest::newRow(row.name) << row.name << row.container << row.rect;
}

void TestWindow_::controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    TestWindow w;
    // The search goes through all descendants, so it finds a control wherever it sits; the check
    // on the direct parent then makes sure it sits in the right container, without which the
    // rectangle would mean little.
    auto* control = w->findChild<QWidget*>(name);
    QVERIFY(control);
    QWidget* parent = control->parentWidget();
    QCOMPARE(container.isEmpty() ? parent == w->centralWidget() : parent->objectName() == container,
             true);
    QCOMPARE(control->geometry(), geometry);
}

void TestWindow_::initialContents() {
    TestWindow w;
    QCOMPARE(w->cboRate->count(), 19);
    QCOMPARE(w->cboRate->itemText(12), QString("9600"));
    QCOMPARE(w->cboRate->currentText(), QString("9600"));
    QCOMPARE(w->cboN->currentIndex(), 3);
    QCOMPARE(w->cboStop->currentText(), QString("1"));
    QCOMPARE(w->cboEven->currentText(), QString("None"));
    QVERIFY(!w->cboComN->isEditable());
    QVERIFY(w->cboRate->isEditable());
    QCOMPARE(w->lstvCmd->columnCount(), 4);
    QCOMPARE(w->lstvCmd->headerItem()->text(1), QString("命令串"));
    QCOMPARE(w->lstvCmd->columnWidth(0), 50);
    QCOMPARE(w->lstvCmd->columnWidth(3), 50);
    // Column 1 may be wider than column 2 by one pixel at most, the odd pixel that remains when
    // two columns share a width.
    QVERIFY(w->lstvCmd->columnWidth(1) - w->lstvCmd->columnWidth(2) <= 1);
    const QStringList help = w->mem->toPlainText().split('\n');
    QCOMPARE(help.size(), 15);
    QCOMPARE(help[0], QString(94, '-'));
    QCOMPARE(
        help[3],
        QString("    \t选择相应的芯片型号  （波特率,根据串口线的长度选择合适的大小，默认57600）"));
    // Four leading characters, "00" and two blanks, come before 32 pairs of three characters each:
    // 4 + 96 = 100. The first pair therefore starts at position 4, which the test of the ruler's
    // alignment builds on.
    QCOMPARE(w->Memo2->toPlainText().size(), 100);
    QVERIFY(w->Memo2->toPlainText().startsWith("00  01 02 "));
    // Eighteen rows are numbered at the default height, so the first number a taller pane adds is
    // 19.
    QCOMPARE(w->Memo1->toPlainText().split('\n').size(), 18);
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    QCOMPARE(w->cmdCom->font().pixelSize(), 19);
    QVERIFY(w->cmdCom->font().bold());
    QCOMPARE(w->cmdCom->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QCOMPARE(w->btnInsert->text(), QString("插入"));
    QCOMPARE(w->edtAvrcmd->text(), QString("59 48 01 FE 02 00 FF FF")); // from the defaults
    // The line boxes start ticked: a port opens with both lines raised.
    for (auto* box : w->findChildren<QCheckBox*>()) {
        const bool ticked = box == w->checkAvr || box == w->checkDTR || box == w->chectRTS;
        QVERIFY2(box->isChecked() == ticked, qPrintable(box->objectName()));
    }
}

void TestWindow_::hexRulerStandsOverPairs() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Half-width ASCII: the ruler's columns are the pane's columns.
    const QFontMetrics metrics(w->mem->font());
    // Ten digits, doubled, must be as wide as ten Chinese characters. With a font that breaks
    // this, mixed text would no longer keep to the columns the ruler marks.
    QCOMPARE(metrics.horizontalAdvance(QString(10, '0')) * 2,
             metrics.horizontalAdvance(QString(10, QChar(0x4E2D))));
    w->btnClear->click();
    QByteArray chunk;
    for (int i = 0; i < 32; ++i)
        chunk += char(i);
    FakeClock clock;
    w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(chunk.constData()), 32);
    w->Pane().Flush();
    QCOMPARE(w->mem->RowCount(), 1); // 32 pairs fill exactly one display line
    // Ruler and pane are separate widgets with different left edges (x 8 and x 32), so a position
    // inside one says nothing about the other. Both helpers map to window coordinates, where the
    // two can be compared.
    auto xInRuler = [&](int position) {
        QTextCursor cursor(w->Memo2->document());
        cursor.setPosition(position);
        return w->Memo2->viewport()
            ->mapTo(w.window.get(), w->Memo2->cursorRect(cursor).topLeft())
            .x();
    };
    auto xInPane = [&](int position) {
        return w->mem->viewport()->mapTo(w.window.get(), w->mem->CaretRect(position).topLeft()).x();
    };
    // The first, a middle and the last pair are compared, so a small error in character width
    // would add up and show at the last. Pair 31 starts at position 93 in the pane and at 97 in
    // the ruler. Position 95, used below, is the blank behind that pair, so its left edge is where
    // the digits end.
    for (int pair : {0, 9, 31})
        QCOMPARE(xInPane(pair * 3), xInRuler(4 + pair * 3));
    // The 32nd pair is fully visible.
    QVERIFY(xInPane(95) <
            w->mem->viewport()->mapTo(w.window.get(), QPoint(w->mem->viewport()->width(), 0)).x());
}

void TestWindow_::decorationNeverTakesFocus() {
    TestWindow w;
    for (QWidget* control : {static_cast<QWidget*>(w->Edit1), static_cast<QWidget*>(w->Memo1),
                             static_cast<QWidget*>(w->Memo2)}) {
        // Both conditions count: a disabled widget can be neither clicked nor typed into, and the
        // focus policy keeps it out of the Tab order even if it were enabled later.
        QVERIFY(!control->isEnabled());
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    }
}

void TestWindow_::commandFieldIsUpperCase() {
    TestWindow w;
    w->edtCmd->setText("ab 0f");
    QCOMPARE(w->edtCmd->text(), QString("AB 0F"));
    w->edtCmd->clear();
    // Typing takes another way into the field than setText() does, so capitals are checked for
    // both.
    QTest::keyClicks(w->edtCmd, "fe x");
    QCOMPARE(w->edtCmd->text(), QString("FE X"));
    // Enter sends nothing: no button is the default.
    QTest::keyClick(w->edtCmd, Qt::Key_Return);
    QCOMPARE(w->Session().SentCount(), 0);
}

void TestWindow_::otherTabChangesNothing() {
    TestWindow w;
    w->show();
    w->tabMenu->tabs()->setCurrentIndex(1);
    // The groups belong to the tab control as a whole and not to one page, so they must stay in
    // view when the second tab is chosen. isVisible() is only true within a shown window, hence
    // the show() before.
    QVERIFY(w->groupAvr1->isVisible());
    QVERIFY(w->groupAvr4->isVisible());
}

void TestWindow_::startUpState() {
    TestWindow w;
    QCOMPARE(w->English(), false);
    QVERIFY(!w->SwitchedOn());
    QVERIFY(!w->Port().IsOpen());
    QCOMPARE(w->Session().ReceivedCount(), 0);
    QCOMPARE(w->Session().SentCount(), 0);
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 0);
    QCOMPARE(w->edtPrj->text(), QString("Project"));
    QCOMPARE(w->edtCmd->text(), QString("COMMAND"));
    QCOMPARE(w->edtTxt->text(), QString("comments"));
    QVERIFY(w->btnReplace->isEnabled());
    QVERIFY(w->btnDel->isEnabled());
    // The entries start with Com1 at index 0, so an entry's index is its port number less one.
    QCOMPARE(w->cboComN->count(), 256);
    QCOMPARE(w->cboComN->currentText(), QString("Com1"));
}

void TestWindow_::firstPassDisablesSend() {
    TestWindow w;
    // Construction leaves the button enabled. It is the receive pass that sets it by the state of
    // the port, and the port of this window is closed, so a single pass must turn the button off.
    QVERIFY(w->btnSend->isEnabled());
    ReceivePass(*w);
    QVERIFY(!w->btnSend->isEnabled());
}

void TestWindow_::aPassThatThrowsLosesNothing() {
    WindowOnPort w;
    QVERIFY(w->Port().IsOpen());
    BoxRecorder boxes;
    bool failClock = true;
    // Throws on the first call only, whichever part of the window makes it, and then stands still
    // at 1000. One failure must therefore give exactly one box, and the passes after it must work
    // as usual.
    SetMsClockForTesting([&]() -> uint32_t {
        if (failClock) {
            failClock = false;
            throw std::runtime_error("clock failed");
        }
        return 1000;
    });
    // The real loop: the test acts from timers, as a user acts from events.
    QTimer::singleShot(100, [&] { w.pty.send("\x11\x22"); });
    // Ends the loop if the two bytes never arrive, so that a failure shows in the checks below and
    // not as a test that hangs. The timer is tied to the window and cannot fire once that is gone.
    QTimer::singleShot(5000, w.window.get(), [&] { w->close(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w->Session().ReceivedCount() == 2)
            w->close();
    });
    poll.start(20);
    RunUntilClosed(*w);
    // The clock refers to a local variable of this test. It is taken back before the first check
    // because a failing QCOMPARE returns at once and would leave later tests with a clock whose
    // variable no longer exists.
    SetMsClockForTesting({});
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString("clock failed"));
    QCOMPARE(w->Session().ReceivedCount(), 2); // the port kept being polled
    QVERIFY(w->mem->toPlainText().endsWith("11 22 "));
}

void TestWindow_::onePassTakesAllThatWaits() {
    // A fast board fills the input queue between two passes: a pass reads all of it, in
    // chunks, so that the time between passes does not cap the rate it can take.
    WindowOnPort w;
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    QByteArray sent;
    for (int i = 0; i < 1000; ++i)
        sent += char('a' + i % 26);
    QVERIFY(w.pty.send(sent));
    // All 1000 bytes must be waiting before the pass starts. Otherwise a pass that took everything
    // it found could still come out short, and the test would fail by chance.
    QVERIFY(w.pty.waitForSlave(sent.size()));
    ReceivePass(*w);
    QCOMPARE(w->Session().ReceivedCount(), int32_t(sent.size()));
    QCOMPARE(w.pty.waitingAtSlave(), 0);
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText().remove('\n'), QString::fromLatin1(sent)); // wrapped at 96
}

void TestWindow_::closeWritesConfigurationThenClosesPort() {
    WindowOnPort w;
    QVERIFY(w->Port().IsOpen());
    // The loop blocks, so the close request is queued first and is handled once the loop runs.
    QTimer::singleShot(0, w.window.get(), [&] { w->close(); });
    RunUntilClosed(*w); // returns once the close request is processed
    QVERIFY(w->Session().Ended());
    // The configuration is written while the port is still open; the port closes after.
    QFile::remove(w.folder.config());
    // Makes the writing fail, and the failure opens a box. That box is the one moment in the
    // middle of destroy() at which the test can look at the port.
    QVERIFY(QDir().mkdir(w.folder.config())); // a folder in the file's place cannot be replaced
    BoxRecorder boxes;
    bool portOpenWhileWriting = false;
    // The hook below runs inside destroy(), so the pointer is taken beforehand and does not depend
    // on what the holder still gives out by then.
    TfrmMain* window = w.window.get();
    boxes.whileOpen = [&] { portOpenWhileWriting = window->Session().Port().IsOpen(); };
    w.destroy();
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(boxes.boxes[0].text.startsWith("Unable to write to "));
    QVERIFY(portOpenWhileWriting);
    QVERIFY(QFileInfo(w.folder.config()).isDir());
    // The port was let go: another open may have it now.
    TComPort other;
    other.SetPortsFolder(w.folder.ports().toStdString());
    // Opening the same port number in the same folder would fail if the destroyed window still
    // held it.
    QVERIFY(other.Open(1, 0, 9600, 8, 0, 0));
}

void TestWindow_::tabMovesThroughEveryControl_data() {
    // The design's keyboard order, container by container; the last leads back to the first.
    const QStringList order = {"lstvCmd",   "cboRate",    "cboComN",    "edtCmd",      "edtTxt",
                               "mem",       "btnSend",    "btnAdd",     "btnReplace",  "btnDel",
                               "btnClear",  "tabMenu",    "cboAvr",     "cboAvrinbps", "cboAvrcom",
                               "cboAvrbps", "cboAvrbits", "cboAvreven", "cboAvrstop",  "checkAvr",
                               "edtAvrcmd", "cmdAvrsend", "checkEcc",   "checkAsc",    "checkN",
                               "cmdCls",    "checkSasc",  "cboN",       "cboStop",     "cboEven",
                               "checkDTR",  "chectRTS",   "cmdCom",     "edtPrj",      "btnInsert"};
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("next");
    // The remainder closes the ring: the list has 35 names, so for the last, at index 34, the next
    // is (34 + 1) % 35 = 0, the command list at the top.
    for (int i = 0; i < order.size(); ++i)
        QTest::newRow(qPrintable(order[i])) << order[i] << order[(i + 1) % order.size()];
}

void TestWindow_::tabMovesThroughEveryControl() {
    QFETCH(QString, from);
    QFETCH(QString, next);
    TestWindow w;
    w->show();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // window has to be active before any focus is set or read.
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    // The control a focused widget belongs to: a box's text field, the tab control's strip.
    auto control = [&](QWidget* widget) {
        while (widget && widget->objectName().isEmpty())
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QString();
    };
    // For the tab control the focus goes to its strip of tabs, not to the control itself; the
    // helper above leads from there back to the name "tabMenu".
    auto* start = w->findChild<QWidget*>(from);
    QVERIFY(start);
    (from == "tabMenu" ? static_cast<QWidget*>(w->tabMenu->tabs()) : start)
        ->setFocus(Qt::TabFocusReason);
    QCOMPARE(control(QApplication::focusWidget()), from);
    const QString before = w->mem->toPlainText();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(control(QApplication::focusWidget()), next);
    // Qt reports Shift+Tab as a key of its own, Backtab. Going back must end where the step began,
    // so each row checks its link in both directions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(control(QApplication::focusWidget()), from);
    QCOMPARE(w->mem->toPlainText(), before); // the pane took no tab character
}

void TestWindow_::closingWithABoxOpenEndsInOrder_data() {
    QTest::addColumn<QString>("held");
    QTest::newRow("About box") << "about";
    QTest::newRow("port error box") << "port error";
    QTest::newRow("log's file dialog") << "file dialog";
}

void TestWindow_::closingWithABoxOpenEndsInOrder() {
    QFETCH(QString, held);
    const bool portError = held == "port error";
    WindowOnPort w;
    QVERIFY(w->Port().IsOpen());
    QVERIFY(!QFile::exists(w.folder.config()));
    // Nobody answers the box: only closing the window can end it.
    BoxRecorder boxes(60 * 60 * 1000);
    // Runs once a box is open. The close is put off by 50 ms so that it arrives while the box is
    // waiting for its answer, which is the situation under test.
    boxes.whileOpen = [&] { QTimer::singleShot(50, w.window.get(), [&] { w->close(); }); };
    QTimer dialogWatch; // the dialog is not a box: the test looks for it
    if (portError) {
        w.pty.closeMaster(); // the board goes away: the next poll shows the error box
    } else if (held == "about") {
        // The trigger does not return while the box is open, so it has to come from a timer inside
        // the loop. Called directly, it would hold the test before the loop had started.
        QTimer::singleShot(20, w.window.get(), [&] { w->About1->trigger(); });
    } else {
        QTimer::singleShot(20, w.window.get(), [&] { w->menuStartLog->trigger(); });
        // While the dialog is open the pane goes on showing what comes; then the close.
        w.pty.send("\x5A");
        // Two things must hold before the close: the dialog is visible, and the byte sent above
        // stands in the pane on a row of its own. The second shows that receiving went on behind
        // the dialog.
        QObject::connect(&dialogWatch, &QTimer::timeout, w.window.get(), [&] {
            auto* dialog = w->findChild<QFileDialog*>();
            if (dialog && dialog->isVisible() && w->mem->toPlainText().endsWith("\n5A ")) {
                dialogWatch.stop();
                w->close();
            }
        });
        dialogWatch.start(10);
    }
    bool ended = false;
    QObject::connect(w.window.get(), &TfrmMain::SessionEnded, [&] { ended = true; });
    bool stuck = false;
    // A way out after ten seconds: it dismisses whatever dialog still holds the window and closes
    // again, so the loop can return. The flag then makes the test fail, since the window did not
    // end by itself.
    QTimer::singleShot(10000, w.window.get(), [&] {
        stuck = true; // the window is still held by the box: let the test end
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QDialog*>(top))
                box->done(QDialog::Rejected);
        w->close();
    });
    RunUntilClosed(*w);
    QVERIFY(!stuck);
    QVERIFY(ended);
    // The recorder does not count the file dialog, so that case expects no box; the other two
    // expect the one that was open.
    QCOMPARE(boxes.boxes.size(), held == "file dialog" ? 0 : 1);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QDialog*>(top) || !top->isVisible());
    QVERIFY(!w->TextLogging());
    w.destroy(); // as the application does once its loop has ended
    // The file did not exist at the start of the test, so its content can only come from this
    // window. A close with a box open must not lose the settings.
    QVERIFY(w.configText().contains("[SYSTEM]"));
    // In the port error case the other end of the line has been closed, so there is nothing left
    // that could be opened again.
    if (!portError) {
        // The port was let go: a new start may open it.
        TComPort other;
        other.SetPortsFolder(w.folder.ports().toStdString());
        QVERIFY(other.Open(1, 0, 9600, 8, 0, 0));
    }
}

void TestWindow_::commandFieldUndoesAsAnyField_data() {
    // Each way in, with what the user then undoes and redoes; a plain field given the same
    // edits in capitals is the measure.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("typing") << "ab 0f"
                            << "";
    QTest::newRow("typing, then pasting") << "ab "
                                          << "cd ef";
    QTest::newRow("pasting only") << ""
                                  << "59 48 fe";
}

void TestWindow_::commandFieldUndoesAsAnyField() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    TestWindow w;
    QLineEdit plain;
    // The command field gets small letters and the plain field the same edits in capitals, so both
    // must hold the same text throughout. For the row "typing", both end as "COMMANDAB 0FX".
    // Setting the text first clears the undo history, so both start level.
    for (QLineEdit* field : {static_cast<QLineEdit*>(w->edtCmd), &plain}) {
        const bool capitals = field == &plain;
        field->setText(capitals ? "COMMAND" : "command");
        QTest::keyClicks(field, capitals ? typed.toUpper() : typed);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(capitals ? pasted.toUpper() : pasted);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        QTest::keyClicks(field, capitals ? "X" : "x");
    }
    QCOMPARE(w->edtCmd->text(), plain.text());
    QVERIFY(w->edtCmd->isUndoAvailable());
    // One step at a time, with a comparison after each: the command field must group its edits as
    // the plain one does. If turning letters into capitals added a step of its own, the texts
    // would part here, or the command field would have steps left at the end.
    while (plain.isUndoAvailable()) {
        w->edtCmd->undo();
        plain.undo();
        QCOMPARE(w->edtCmd->text(), plain.text());
    }
    QVERIFY(!w->edtCmd->isUndoAvailable());
    while (plain.isRedoAvailable()) {
        QTest::keyClick(w->edtCmd, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&plain, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->edtCmd->text(), plain.text());
    }
    QCOMPARE(w->edtCmd->text(), w->edtCmd->text().toUpper());
}

void TestWindow_::everyBoxStandsOverTheWindow_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("port error") << "port error";
    QTest::newRow("invalid command") << "invalid command";
    QTest::newRow("About") << "About";
    QTest::newRow("settings that cannot be read, at start-up") << "start-up";
}

void TestWindow_::everyBoxStandsOverTheWindow() {
    QFETCH(QString, box);
    if (box == "start-up") {
        // The recorder has to exist before the window, because this box opens while the window is
        // still being constructed.
        BoxRecorder boxes;
        TestFolder folder;
        // A named pipe takes the place of the settings file: the name exists, but there is no file
        // to read. A plain blocking open for reading would wait for a writer, so the window has to
        // notice this and report it.
        QCOMPARE(mkfifo(QFile::encodeName(folder.config()).constData(), 0600), 0);
        TfrmMain w(WindowOptions{folder.path(), false});
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].owner, &w);
        QVERIFY(boxes.boxes[0].ownerVisible); // the window is on screen under its box
        return;
    }
    // The port error needs a window that is switched off, so that the click on the toggle tries to
    // open a port. The other cases start with the port open.
    WindowOnPort p(box == "port error" ? WindowOnPort::SwitchedOff : WindowOnPort::SwitchedOn);
    BoxRecorder boxes; // the latest recorder sees the boxes
    WindowUnderTest& w = *p;
    w.move(0, 0); // the test screen is small: the whole window on it
    w.show();
    if (box == "port error") {
        w.cboComN->setCurrentIndex(199); // Com200: no device behind it
        w.cmdCom->click();
    } else if (box == "invalid command") {
        // A single digit does not make a whole byte, so the command is refused with a box. The
        // wait that follows makes sure the port could send, which leaves the text as the reason
        // for the refusal.
        w.edtCmd->setText("0");
        QTRY_VERIFY(w.Port().CanSend());
        w.btnSend->click();
    } else {
        w.About1->trigger();
    }
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].owner, &w.window);
    QVERIFY(boxes.boxes[0].ownerVisible);
    // Over the window (centred on it, as far as the screen allows); a box that leaves the
    // window usable never hides the toggle.
    QVERIFY(w.frameGeometry().contains(boxes.boxes[0].geometry.center()));
    if (boxes.boxes[0].modeless)
        QVERIFY(!boxes.boxes[0].geometry.intersects(
            QRect(w.cmdCom->mapToGlobal(QPoint(0, 0)), w.cmdCom->size())));
}

namespace {
// What a control may change: each bit one part of the window's state.
enum Part { Pane = 1, Received = 2, Sent = 4, List = 8, Fields = 16, Port = 32 };

// A copy of everything the controls might touch, taken once before and once after the action. It
// holds values and no pointers into the window, so the first copy stays as it was while the window
// changes.
struct WindowState {
    QString pane;
    int32_t received = 0, sent = 0;
    QStringList list, fields;
    bool portOpen = false;

    static WindowState of(WindowUnderTest& w) {
        WindowState s;
        // Text still on its way to the pane is brought in first. Otherwise it could appear between
        // the two copies and be blamed on the control under test.
        w.Pane().Flush();
        s.pane = w.mem->toPlainText();
        s.received = w.Session().ReceivedCount();
        s.sent = w.Session().SentCount();
        // Three of the list's four columns are compared, row by row in one flat list, so an added,
        // removed or reordered row shows as a difference too.
        for (int i = 0; i < w.lstvCmd->topLevelItemCount(); ++i)
            for (int column = 0; column < 3; ++column)
                s.list << w.lstvCmd->topLevelItem(i)->text(column);
        s.fields = QStringList{w.edtPrj->text(), w.edtCmd->text(), w.edtTxt->text()};
        // Both are asked for, the toggle and the port itself, so the part counts as changed as
        // soon as either goes off.
        s.portOpen = w.SwitchedOn() && w.Port().IsOpen();
        return s;
    }
};
} // namespace

// The mask is exact in both directions: a part that is named must change, and a part that is not
// must stay. A new row therefore needs a starting state in which its named parts really can
// change.
void TestWindow_::eachControlLeavesTheRestAlone_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("mayChange");
    QTest::newRow("Clear") << "btnClear" << int(Pane);
    QTest::newRow("Clear Count") << "cmdCls" << (Received | Sent);
    QTest::newRow("Append") << "btnAdd" << int(List);
    QTest::newRow("Insert") << "btnInsert" << int(List);
    QTest::newRow("Replace") << "btnReplace" << int(List);
    QTest::newRow("Delete") << "btnDel" << int(List);
    QTest::newRow("Send") << "btnSend" << int(Sent);
    QTest::newRow("ON/OFF") << "cmdCom" << int(Port);
    QTest::newRow("ASC of the pane") << "checkAsc" << 0;
    QTest::newRow("/R") << "checkN" << 0;
    QTest::newRow("ECC") << "checkEcc" << 0;
    QTest::newRow("ASC of the command") << "checkSasc" << 0;
    QTest::newRow("DTR") << "checkDTR" << 0;
    QTest::newRow("RTS") << "chectRTS" << 0;
    QTest::newRow("baud rate while ON") << "cboRate" << 0;
    QTest::newRow("English") << "menuEnglish" << 0;
    QTest::newRow("About") << "About1" << 0;
    QTest::newRow("Return on a stored command") << "lstvCmd" << int(Fields);
    QTest::newRow("Return in the command field") << "edtCmd" << 0;
}

void TestWindow_::eachControlLeavesTheRestAlone() {
    QFETCH(QString, control);
    QFETCH(int, mayChange);
    WindowOnPort p;
    BoxRecorder boxes;
    WindowUnderTest& w = *p;
    for (const char* project : {"one", "two", "three"}) {
        w.edtPrj->setText(project);
        w.edtCmd->setText("0A 0B");
        w.edtTxt->setText(QStringLiteral("about ") + project);
        w.btnAdd->click();
    }
    // The fields now differ from every stored command. If they were equal, Replace would leave the
    // list as it was, and Return on a stored command would leave the fields as they were, so
    // neither change could be seen.
    w.edtPrj->setText("new");
    w.edtCmd->setText("01 02");
    w.edtTxt->setText("fields");
    // The middle entry is made current, so Insert, Replace and Delete have a row to work on, with
    // neighbours on both sides that must stay.
    w.lstvCmd->setCurrentItem(w.lstvCmd->topLevelItem(1));
    QTRY_VERIFY(w.Port().CanSend());
    w.btnSend->click();
    const QByteArray received("hello\r\n");
    w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(received.constData()), 8);
    QTRY_VERIFY(w.Port().CanSend());
    const WindowState before = WindowState::of(w);
    // Neither counter is zero and the port is open, so clearing the counts or switching off makes
    // a visible difference. The two bytes sent are the command "01 02".
    QVERIFY(before.sent == 2 && before.received == 8 && before.portOpen);

    // Menu actions are not widgets, so for them the result is null. The cast below passes null
    // through, and the branches that go by name deal with the actions without touching the
    // pointer.
    QWidget* widget = w.findChild<QWidget*>(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
    } else if (control == "cboRate") {
        w.cboRate->setCurrentText("115200");
        // Setting the text from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand.
        emit w.cboRate->activated(w.cboRate->currentIndex());
    } else if (control == "menuEnglish") {
        w.menuEnglish->trigger();
    } else if (control == "About1") {
        w.About1->trigger();
    } else {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
    }
    const WindowState after = WindowState::of(w);
    const QList<std::pair<int, bool>> parts = {
        {Pane, after.pane == before.pane},       {Received, after.received == before.received},
        {Sent, after.sent == before.sent},       {List, after.list == before.list},
        {Fields, after.fields == before.fields}, {Port, after.portOpen == before.portOpen},
    };
    // For "Clear Count" the mask is 6. Received (2) is in it, so "unchanged" must be false; Pane
    // (1) is not, so "unchanged" must be true. The two sides being different is what passes.
    for (const auto& [part, unchanged] : parts)
        QVERIFY2(
            unchanged != bool(mayChange & part),
            qPrintable(
                QStringLiteral("part %1 %2").arg(part).arg(unchanged ? "unchanged" : "changed")));
    // A box from any other control would be a side effect too, even with all six parts as
    // expected.
    QCOMPARE(boxes.boxes.size(), control == "About1" ? 1 : 0);
}

QTEST_MAIN(TestWindow_)
#include "tst_window.moc"
