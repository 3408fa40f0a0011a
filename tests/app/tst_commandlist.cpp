// SPDX-License-Identifier: GPL-3.0-or-later
// The command list and the send controls in the real window.
#include "BoxRecorder.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Drives the command list, its edit fields and the send controls of a real window, then checks the
// rows, counters, message boxes, bytes on the wire and saved settings. Tests that look at the wire
// use WindowOnPort and read the sent bytes from its pty; the others use TestWindow. Where the
// port's work has to move on, a test calls ReceivePass itself, which is also what enables Send
// again. A BoxRecorder is made before the action whose box it records. To check what is kept, a
// test destroys the window, reads configText() and starts it again.
class TestCommandList : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void addTrimsTheFields();
    void typedKeysPassTheKeyPressHandler();
    void doubleClickLoadsTheSelectedEntry();
    void replaceAndDeleteNeedASelection();
    void deleteLeavesNoSelection();
    void longCommandsStayWhole();
    void insertGoesBeforeTheSelection();
    void selectionEnablesReplaceAndDelete();
    void sendWritesAndCounts_data();
    void sendWritesAndCounts();
    void lineEndIsChosenFromTheKeyboard();
    void checkIsChosenFromItsMenu();
    void invalidCommandCountsNothing_data();
    void invalidCommandCountsNothing();
    void sendWhileClosedCountsNothing();
    void clearAndClearCount();
    void aboutBoxHasNoOwner();
    void returnOnARowLoadsIt();
    void columnsFitTheClientWidth_data();
    void columnsFitTheClientWidth();
    void lowercaseWhenCapitalsAreOff();
    void menusOfferPasteWithoutAskingTheClipboard();
    void shiftF10OpensTheFocusedControlsMenu();
    void upAndDownRecallTheCommandsSent();
    void modesAndTextEntriesAreKept();
    void keyboardSendsSwitchesAndClears();

  private:
    // Takes the project, command and comment columns. The list has a fourth column, as
    // columnsFitTheClientWidth shows, but entries carry no text for it.
    static QStringList entry(QTreeWidgetItem* item) {
        return {item->text(0), item->text(1), item->text(2)};
    }
    // Replaces the whole text of the three fields from code, without key presses. It takes the
    // WindowUnderTest, so *w of a TestWindow and of a WindowOnPort both fit.
    static void fill(WindowUnderTest& w, const QString& project, const QString& command,
                     const QString& comment) {
        w.edtPrj->setText(project);
        w.edtCmd->setText(command);
        w.edtTxt->setText(comment);
    }
};

void TestCommandList::addTrimsTheFields() {
    TestWindow w;
    fill(*w, "  motor a ", "\t01 02 ", "");
    w->btnAdd->click();
    fill(*w, "b", "03", "x");
    w->btnAdd->click();
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 2);
    // Trimming takes blanks, tabs included, off the ends only: "\t01 02 " is stored as "01 02",
    // with the space between the pairs kept.
    QCOMPARE(entry(w->lstvCmd->topLevelItem(0)), (QStringList{"motor a", "01 02", ""}));
    QCOMPARE(entry(w->lstvCmd->topLevelItem(1)), (QStringList{"b", "03", "x"}));
    QCOMPARE(w->lstvCmd->topLevelItem(1)->columnCount(), 3);
    QVERIFY(w->lstvCmd->selectedItems().isEmpty()); // the new entry is not selected
    QCOMPARE(w->edtPrj->text(), QString("b"));
}

void TestCommandList::doubleClickLoadsTheSelectedEntry() {
    TestWindow w;
    auto* item = new QTreeWidgetItem(QStringList{"p", "ab cd", "note"});
    w->lstvCmd->addTopLevelItem(item);
    w->DoubleClickEntry(); // nothing selected: nothing happens
    // "Project" is the text the field starts with, so seeing it still there proves that nothing
    // was loaded.
    QCOMPARE(w->edtPrj->text(), QString("Project"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // The row has a place on the screen only once the window is shown. visualItemRect answers in
    // the viewport's coordinates, which is why the click goes to the viewport and not to the list.
    const QPoint at = w->lstvCmd->visualItemRect(item).center();
    QTest::mouseDClick(w->lstvCmd->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w->edtPrj->text(), QString("p"));
    // The entry was made by hand in lowercase; the command field turns it into capitals as it is
    // loaded.
    QCOMPARE(w->edtCmd->text(), QString("AB CD"));
    QCOMPARE(w->edtTxt->text(), QString("note"));
}

void TestCommandList::replaceAndDeleteNeedASelection() {
    TestWindow w;
    for (const char* name : {"a", "b", "c"}) {
        fill(*w, name, "01", "");
        w->btnAdd->click();
    }
    fill(*w, " new ", "FF", "z");
    // With no row selected both buttons must leave the list alone: the three entries are still
    // there afterwards.
    w->btnReplace->click();
    w->btnDel->click();
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 3);
    w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(1));
    w->btnReplace->click();
    QCOMPARE(entry(w->lstvCmd->topLevelItem(1)), (QStringList{"new", "FF", "z"}));
    QVERIFY(w->lstvCmd->topLevelItem(1)->isSelected());
    QCOMPARE(w->lstvCmd->topLevelItem(2)->text(0), QString("c"));
    // Replacing kept row 1 selected, so Delete takes that row without a new choice, and "c" moves
    // up from row 2 to row 1.
    w->btnDel->click();
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 2);
    QCOMPARE(w->lstvCmd->topLevelItem(1)->text(0), QString("c"));
}

void TestCommandList::deleteLeavesNoSelection() {
    TestWindow w;
    for (const char* name : {"a", "b", "c"}) {
        fill(*w, name, "01", "");
        w->btnAdd->click();
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    const QPoint at = w->lstvCmd->visualItemRect(w->lstvCmd->topLevelItem(1)).center();
    QTest::mouseClick(w->lstvCmd->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(w->lstvCmd->topLevelItem(1)->isSelected());
    w->btnDel->click();
    // When the current row goes away, Qt's item views make a neighbour current, which can select
    // it. Running the events lets a late change of the selection show up before the checks.
    QCoreApplication::processEvents();
    QVERIFY(w->lstvCmd->selectedItems().isEmpty());
    QVERIFY(!w->btnReplace->isEnabled());
    QVERIFY(!w->btnDel->isEnabled());
    // A second click, even from code, deletes nothing more.
    w->btnDel->setEnabled(true);
    // click() does nothing on a disabled button, so the buttons are enabled by hand to reach their
    // handlers. Those must find no selection themselves: "a" and "c" stay, and "x" replaces
    // neither.
    w->btnDel->click();
    w->btnReplace->setEnabled(true);
    fill(*w, "x", "02", "");
    w->btnReplace->click();
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 2);
    QCOMPARE(entry(w->lstvCmd->topLevelItem(0)), (QStringList{"a", "01", ""}));
    QCOMPARE(entry(w->lstvCmd->topLevelItem(1)), (QStringList{"c", "01", ""}));
}

void TestCommandList::longCommandsStayWhole() {
    // 15000 hex pairs: more than a line edit holds by default (32767 characters).
    QByteArray command;
    // Adding 256 gives three hex digits, of which the last two are kept, so small values keep
    // their leading zero: 5 becomes 261, which is 105 in hex, and then "05".
    for (int i = 0; i < 15000; ++i)
        command += QByteArray::number(i % 256 + 256, 16).right(2).toUpper() + ' ';
    // Three characters for each pair, less this last space, make 44999, well over the default
    // limit.
    command.chop(1);
    WindowOnPort w;
    auto* item = new QTreeWidgetItem(QStringList{"big", QString::fromLatin1(command), "c"});
    w->lstvCmd->addTopLevelItem(item);
    w->lstvCmd->setCurrentItem(item);
    w->DoubleClickEntry();
    QCOMPARE(w->edtCmd->text().size(), command.size());
    w->btnSend->click(); // the port takes it all; the passes write what the line did not take
    QByteArray wire;
    // Reading between the passes makes room in the pty for the rest of the command. The limit on
    // passes turns a stalled port into a failed compare instead of a test that never ends.
    for (int pass = 0; pass < 2000 && wire.size() < 15000; ++pass) {
        ReceivePass(*w);
        wire += w.pty.receive(15000 - int(wire.size()), 1);
    }
    QCOMPARE(wire, QByteArray::fromHex(command));
    QCOMPARE(w->Session().SentCount(), 15000);
    // The way back from the field to the entry must not cut the command either.
    w->btnReplace->click();
    QCOMPARE(item->text(1).size(), command.size());
    // The cast is there for the braced list, whose elements must share one type: edtCmd is an
    // UpperCaseLineEdit, the other three are plain line edits.
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(w->edtCmd), w->edtPrj, w->edtTxt, w->edtAvrcmd}) {
        field->setText(QString(70000, 'A'));
        QCOMPARE(field->text().size(), 70000);
    }
    // The command buffer, not the field, decides what can be sent.
    BoxRecorder boxes;
    // 131074 hex digits make 65537 bytes, one more than the 65536 that the message names.
    w->edtCmd->setText(QString::fromLatin1(QByteArray(65537 * 2, 'A')));
    w->btnSend->setEnabled(true); // the passes hold it off while the last command is paced;
    w->btnSend->click();          // the text is refused before any write
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString("命令串无效\n\n命令超过 65536 字节。"));
}

void TestCommandList::insertGoesBeforeTheSelection() {
    TestWindow w;
    for (const char* name : {"a", "b"}) {
        fill(*w, name, "01", "");
        w->btnAdd->click();
    }
    fill(*w, "top", "02", "");
    w->btnInsert->click(); // nothing selected: at the top
    // The list is now top, a, b, so row 2 is "b" and the new entry lands between "a" and "b".
    w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(2));
    fill(*w, " mid ", "03", " c ");
    w->btnInsert->click();
    QStringList order;
    for (int i = 0; i < w->lstvCmd->topLevelItemCount(); ++i)
        order << w->lstvCmd->topLevelItem(i)->text(0);
    QCOMPARE(order, (QStringList{"top", "a", "mid", "b"}));
    QCOMPARE(entry(w->lstvCmd->topLevelItem(2)), (QStringList{"mid", "03", "c"}));
}

void TestCommandList::selectionEnablesReplaceAndDelete() {
    TestWindow w;
    fill(*w, "a", "01", "");
    w->btnAdd->click();
    QVERIFY(w->btnReplace->isEnabled()); // enabled until a selection changes
    w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(0));
    QVERIFY(w->btnDel->isEnabled());
    // Clearing the selection leaves the current item as it is, so this shows that the buttons
    // follow the selection and not the current item.
    w->lstvCmd->clearSelection();
    QVERIFY(!w->btnReplace->isEnabled());
    QVERIFY(!w->btnDel->isEnabled());
}

void TestCommandList::sendWritesAndCounts_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("check");
    QTest::addColumn<int>("lineEnd");   // the item of the ASC box's menu
    QTest::addColumn<int>("checkKind"); // the item of the ECC box's menu; -1: left as it starts
    QTest::addColumn<QByteArray>("wire");
    // In the rows with the XOR check, the expected byte is the XOR of all bytes before it, XORed
    // once more with 7F. Here 01 ^ 02 = 03 and 03 ^ 7F = 7C. As text, the same command is five
    // characters, which give 23 and then 5C.
    QTest::newRow("hex with check byte")
        << "01 02 " << false << true << 0 << -1 << QByteArray("\x01\x02\x7C");
    QTest::newRow("text with check byte")
        << "01 02" << true << true << 0 << -1 << QByteArray("01 02\x5C");
    // Hex pairs may stand without a space between them, and the case of the digits does not
    // matter.
    QTest::newRow("hex without") << "0a0B" << false << false << 0 << -1 << QByteArray("\x0A\x0B");
    QTest::newRow("text upper-cased") << "at+x" << true << false << 0 << -1 << QByteArray("AT+X");
    QTest::newRow("text, CR") << "at" << true << false << 1 << -1 << QByteArray("AT\r");
    QTest::newRow("text, LF") << "at" << true << false << 2 << -1 << QByteArray("AT\n");
    // The line end is part of the command: counted, and under the check byte.
    QTest::newRow("text, CR LF, check byte")
        << "at" << true << true << 3 << -1 << QByteArray("AT\r\n\x6D");
    QTest::newRow("hex takes no line end")
        << "01 02" << false << false << 3 << -1 << QByteArray("\x01\x02");
    // The chosen check, on the catalogue's input; XOR chosen again is the byte as ever.
    QTest::newRow("XOR chosen") << "01 02" << false << true << 0 << 0 << QByteArray("\x01\x02\x7C");
    // The bytes 31 to 39 add up to 1DD in hex, of which the low byte DD is sent.
    QTest::newRow("hex, 8-bit sum")
        << "31 32 33 34 35 36 37 38 39" << false << true << 0 << 1 << QByteArray("123456789\xDD");
    // The CRC is 4B37 and goes out low byte first, as 37 4B. The CCITT row below has 29B1 with the
    // high byte first, and CRC-32, CBF43926, again starts with its low byte.
    QTest::newRow("hex, CRC-16/MODBUS")
        << "313233343536373839" << false << true << 0 << 2 << QByteArray("123456789\x37\x4B");
    QTest::newRow("text, CRC-16/CCITT-FALSE")
        << "123456789" << true << true << 0 << 3 << QByteArray("123456789\x29\xB1");
    QTest::newRow("text, CRC-32") << "123456789" << true << true << 0 << 4
                                  << QByteArray("123456789\x26\x39\xF4\xCB");
    QTest::newRow("text, CR, CRC-32 over the line end")
        << "12345678" << true << true << 1 << 4 << QByteArray("12345678\r\x93\xCD\x40\xEA");
    // Choosing a check adds nothing by itself; the box has to be ticked as well.
    QTest::newRow("CRC-32 chosen, box clear")
        << "123456789" << true << false << 0 << 4 << QByteArray("123456789");
}

void TestCommandList::sendWritesAndCounts() {
    QFETCH(QString, command);
    QFETCH(bool, text);
    QFETCH(bool, check);
    QFETCH(int, lineEnd);
    QFETCH(int, checkKind);
    QFETCH(QByteArray, wire);
    WindowOnPort w;
    w->LineEnd1[lineEnd]->trigger();
    // With -1 no item is triggered, so those rows also pin down the check that the window starts
    // with.
    if (checkKind >= 0)
        w->CheckKind1[checkKind]->trigger();
    w->edtCmd->setText(command);
    w->checkSasc->setChecked(text);
    w->checkEcc->setChecked(check);
    w->btnSend->click();
    QCOMPARE(w.pty.receive(wire.size()), wire);
    // Line end and check bytes count as sent: "at" with CR LF and a check byte makes 5.
    QCOMPARE(w->Session().SentCount(), int32_t(wire.size()));
    QCOMPARE(w->labelSend->text(), QString::number(wire.size()));
    QCOMPARE(w.pty.receive(1, 100), QByteArray()); // nothing more
    // The menu chooses the check and nothing else.
    QCOMPARE(w->checkEcc->isChecked(), check);
    QCOMPARE(w->LineEndChosen(), lineEnd);
}

void TestCommandList::lineEndIsChosenFromTheKeyboard() {
    WindowOnPort w;
    BoxRecorder boxes;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w->menuEnglish->trigger();
    QCOMPARE(w->checkSasc->toolTip(), QString("Text commands end with: nothing (context menu)"));
    // The menu key on the focused box opens its menu; the window goes on meanwhile.
    w->checkSasc->setFocus();
    // The event is built by hand with the Keyboard reason and sent straight to the box, so the
    // test depends on neither the mouse pointer nor the platform's menu key.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2));
    QApplication::sendEvent(w->checkSasc, &key);
    QTRY_VERIFY(w->menuLineEnd->isVisible());
    QCOMPARE(w->menuLineEnd->actions().size(), 4);
    QVERIFY(w->LineEnd1[0]->isChecked());
    w->menuLineEnd->hide();
    w->LineEnd1[3]->trigger();
    // The items exclude one another: ticking CR LF has to clear the first one.
    QVERIFY(w->LineEnd1[3]->isChecked() && !w->LineEnd1[0]->isChecked());
    QCOMPARE(w->checkSasc->toolTip(), QString("Text commands end with: CR LF (context menu)"));
    QCOMPARE(w->checkSasc->accessibleDescription(), w->checkSasc->toolTip());
    // The switch of language renews the tip and the menu's captions but keeps the choice, so the
    // Chinese tip still names CR LF.
    w->menuChinesesimple->trigger();
    QCOMPARE(w->checkSasc->toolTip(), QString("文本命令的结尾：CR LF（右键菜单选择）"));
    QCOMPARE(w->LineEnd1[0]->text(), QString("无结束符"));
    // An empty command stays invalid: no bare line end goes out.
    w->checkSasc->setChecked(true);
    w->edtCmd->setText(QString());
    // Text mode is ticked and CR LF is still chosen here, so a command made of the line end alone
    // would have something to send; the empty field has to be refused before that.
    w->btnSend->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(boxes.boxes[0].text.startsWith("命令串无效\n\n命令为空"));
    QCOMPARE(w.pty.receive(1, 100), QByteArray());
    QCOMPARE(w->Session().SentCount(), 0);
}

void TestCommandList::checkIsChosenFromItsMenu() {
    WindowOnPort w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w->menuEnglish->trigger();
    QCOMPARE(w->checkEcc->toolTip(),
             QString("Adds the XOR check after the command when ticked (context menu)"));
    QCOMPARE(w->checkEcc->accessibleName(), QString("Check: XOR"));
    // The menu key on the focused box opens its menu; the window goes on meanwhile.
    w->checkEcc->setFocus();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2),
                          w->checkEcc->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w->checkEcc, &key);
    QTRY_VERIFY(w->menuCheckKind->isVisible());
    QCOMPARE(w->menuCheckKind->actions().size(), 5);
    QVERIFY(w->CheckKind1[0]->isChecked());
    QCOMPARE(w->CheckKind1[2]->text(), QString("CRC-16/MODBUS (low byte first)"));
    w->menuCheckKind->hide();
    w->CheckKind1[4]->trigger();
    QVERIFY(w->CheckKind1[4]->isChecked() && !w->CheckKind1[0]->isChecked());
    // The position in the menu has to match the enum's value, since sendWritesAndCounts picks its
    // checks by position.
    QCOMPARE(w->CheckKindChosen(), int(CheckKind::Crc32));
    QCOMPARE(w->checkEcc->toolTip(),
             QString("Adds the CRC-32 check after the command when ticked (context menu)"));
    QCOMPARE(w->checkEcc->accessibleName(), QString("Check: CRC-32"));
    // The tip doubles as the description for a screen reader, so both must change together when
    // another check is chosen.
    QCOMPARE(w->checkEcc->accessibleDescription(), w->checkEcc->toolTip());
    w->menuChinesesimple->trigger();
    QCOMPARE(w->checkEcc->toolTip(), QString("勾选时在命令后加 CRC-32 校验（右键菜单选择）"));
    QCOMPARE(w->checkEcc->accessibleName(), QString("校验：CRC-32"));
    QCOMPARE(w->CheckKind1[1]->text(), QString("8 位累加和"));
    // Choosing leaves the box, the line end and the ASC box's tip as they were.
    QVERIFY(!w->checkEcc->isChecked());
    QVERIFY(w->LineEnd1[0]->isChecked());
    QCOMPARE(w->checkSasc->toolTip(), QString("文本命令的结尾：无（右键菜单选择）"));
    QCOMPARE(w.pty.receive(1, 100), QByteArray());
    QCOMPARE(w->Session().SentCount(), 0);
}

void TestCommandList::invalidCommandCountsNothing_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("said"); // after "命令串无效" and an empty line
    // The hint follows the reason in these rows, so it is kept once for each language and starts
    // with its own colon.
    const QString hexEn = ": type hex pairs such as 59 48 01 FE, or tick ASC to send the text as "
                          "it is.";
    const QString hexZh = "：请输入十六进制字节对（如 59 48 01 FE），或勾选 ASC 按文本发送。";
    // A new user's first text command, with the default hex mode and capitals.
    QTest::newRow("help, in English") << true << "help"
                                      << "Column 1 (\u201CH\u201D) is not a hex digit" + hexEn;
    QTest::newRow("help, in Chinese") << false << "help"
                                      << "第 1 列（\u201CH\u201D）不是十六进制数字" + hexZh;
    // One space may part two pairs. In "01  02" the first one is column 3, so the second, column
    // 4, is reported, in words instead of quotes because a space would not be seen.
    QTest::newRow("two spaces") << true << "01  02"
                                << "Column 4 (a space) is not a hex digit" + hexEn;
    QTest::newRow("a character after Chinese text")
        << true << "中G"
        << "Column 1 (\u201C中\u201D) is not a hex digit" + hexEn;
    // The first pair is good and a single digit is left over. There is no wrong character to point
    // at, so the text names no column.
    QTest::newRow("a pair cut short") << true << "01 0"
                                      << "The last pair has only one digit" + hexEn;
    QTest::newRow("empty") << false << ""
                           << "命令为空" + hexZh;
}

void TestCommandList::invalidCommandCountsNothing() {
    QFETCH(bool, english);
    QFETCH(QString, command);
    QFETCH(QString, said);
    WindowOnPort w;
    BoxRecorder boxes;
    (english ? w->menuEnglish : w->menuChinesesimple)->trigger();
    w->edtCmd->setText(command);
    w->btnSend->click();
    QCOMPARE(boxes.boxes.size(), 1);
    // The first line of the box is Chinese in both languages; just the reason after the empty line
    // follows the switch.
    QCOMPARE(boxes.boxes[0].text, "命令串无效\n\n" + said);
    QCOMPARE(w->edtCmd->text(), command.toUpper()); // the field keeps what was typed
    QVERIFY(!boxes.boxes[0].modeless);
    QCOMPARE(w->Session().SentCount(), 0);
    QCOMPARE(w->labelSend->text(), QString("0"));
}

void TestCommandList::sendWhileClosedCountsNothing() {
    TestWindow w;
    BoxRecorder boxes;
    w->edtCmd->setText("01 02");
    // With no port open, Send is passed over quietly: neither a count nor a box, whereas an
    // invalid command on an open port gets a box.
    w->btnSend->click();
    QCOMPARE(w->Session().SentCount(), 0);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestCommandList::clearAndClearCount() {
    TestWindow w;
    // The counts are set through the session, so no port is needed. Clear empties the pane and
    // leaves the 12 standing; cmdCls sets both counts and both labels back to zero.
    w->Session().CountReceived(12);
    w->Session().CountSent(34);
    w->btnClear->click();
    QCOMPARE(w->mem->toPlainText(), QString());
    QCOMPARE(w->Session().ReceivedCount(), 12);
    w->cmdCls->click();
    QCOMPARE(w->Session().ReceivedCount(), 0);
    QCOMPARE(w->Session().SentCount(), 0);
    QCOMPARE(w->labelRev->text(), QString("0"));
    QCOMPARE(w->labelSend->text(), QString("0"));
}

void TestCommandList::aboutBoxHasNoOwner() {
    TestWindow w;
    BoxRecorder boxes;
    w->About1->trigger();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("About"));
    QVERIFY(boxes.boxes[0].text.startsWith("本软件业余时间所写"));
    // The box for an invalid command is not modeless; this one must be.
    QVERIFY(boxes.boxes[0].modeless);
}

void TestCommandList::columnsFitTheClientWidth_data() {
    QTest::addColumn<int>("entries");
    QTest::newRow("no entry") << 0;
    QTest::newRow("a dozen: a vertical scroll bar") << 12;
    QTest::newRow("two hundred") << 200;
}

void TestCommandList::columnsFitTheClientWidth() {
    QFETCH(int, entries);
    // The entries come from the settings text, so the list is already filled when the window
    // starts.
    QByteArray config = "[LIST]\ncount=" + QByteArray::number(entries) + "\n";
    for (int i = 0; i < entries; ++i)
        config += "[cmd" + QByteArray::number(i) + "]\nprj=p" + QByteArray::number(i) +
                  "\ncmd=01 02\ntxt=comment\n";
    TestWindow w(config);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // A failed QCOMPARE returns from this lambda only. The test is still marked as failed, but the
    // lines after the call go on running.
    auto check = [&] {
        QTreeWidget* list = w->lstvCmd;
        const int client = list->viewport()->width();
        // Columns 0 and 3 take 50 pixels each; the rest is halved, and an odd pixel goes to column
        // 1. A client width of 301 leaves 201, split into 101 and 100, and the four columns add up
        // to 301 again.
        const int automatic = client - 100;
        QCOMPARE(list->columnWidth(0), 50);
        QCOMPARE(list->columnWidth(1), automatic - automatic / 2);
        QCOMPARE(list->columnWidth(2), automatic / 2);
        QCOMPARE(list->columnWidth(3), 50);
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0); // no sideways bar over the last row
    };
    QTRY_COMPARE(w->lstvCmd->verticalScrollBar()->isVisible(), entries > 10);
    check();
    // Entries added or deleted while the program runs bring the bar or take it away.
    for (int i = 0; i < 12; ++i)
        w->btnAdd->click();
    // The bar comes and goes as the list is laid out anew, which may wait for the event loop, so
    // the widths are checked once it has settled.
    QTRY_VERIFY(w->lstvCmd->verticalScrollBar()->isVisible());
    check();
    w->lstvCmd->clear();
    QTRY_VERIFY(!w->lstvCmd->verticalScrollBar()->isVisible());
    check();
}

void TestCommandList::returnOnARowLoadsIt() {
    TestWindow w;
    for (const char* project : {"a", "b", "c"}) {
        w->edtPrj->setText(project);
        // The rows get the commands 00, 01 and 02, so the command field alone tells which row was
        // loaded.
        w->edtCmd->setText(QStringLiteral("0%1").arg(project[0] - 'a'));
        w->edtTxt->setText(QStringLiteral("comment ") + project);
        w->btnAdd->click();
    }
    // The fields are emptied so that whatever they show later can only come from a row.
    w->edtPrj->clear();
    w->edtCmd->clear();
    w->edtTxt->clear();
    w->lstvCmd->setFocus();
    w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(0));
    QTest::keyClick(w->lstvCmd, Qt::Key_Down); // the keyboard picks the second row
    QCOMPARE(w->edtPrj->text(), QString());    // choosing a row loads nothing yet
    QTest::keyClick(w->lstvCmd, Qt::Key_Return);
    QCOMPARE(w->edtPrj->text(), QString("b"));
    QCOMPARE(w->edtCmd->text(), QString("01"));
    QCOMPARE(w->edtTxt->text(), QString("comment b"));
    QTest::keyClick(w->lstvCmd, Qt::Key_Down);
    // Enter on the number pad is a key code of its own, apart from Return, and must load the row
    // too.
    QTest::keyClick(w->lstvCmd, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w->edtPrj->text(), QString("c"));
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 3); // the list itself is left as it was
    QCOMPARE(w->Session().SentCount(), 0);
}

void TestCommandList::typedKeysPassTheKeyPressHandler() {
    TestWindow w;
    w->edtCmd->clear();
    // The window's handler leaves every key as it is; a handler may change or drop one.
    QObject::connect(w->edtCmd, &UpperCaseLineEdit::KeyPress, [](QChar& key) {
        // A null QChar, set through the reference, drops the key: "a1 #ff" ends as "A1 FF". This
        // works because the connection is direct, so the field sees the change as soon as the
        // signal returns.
        if (key == QLatin1Char('#'))
            key = QChar();
    });
    QTest::keyClicks(w->edtCmd, "a1 #ff");
    QCOMPARE(w->edtCmd->text(), QString("A1 FF"));
}

void TestCommandList::menusOfferPasteWithoutAskingTheClipboard() {
    // A clipboard owner that does not answer would hold the window while a menu asks it: the
    // pane's menu and the command field's offer Paste without asking, also over an empty
    // clipboard, which then pastes nothing. Pasting text still puts it in capitals.
    TestWindow w;
    QGuiApplication::clipboard()->clear();
    w->edtCmd->setText("01");
    w->edtCmd->selectAll();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            w->edtCmd->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w->edtCmd, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The state is written into the caption, so that one compare covers the order, the texts and
    // which items are greyed. Undo and Redo are grey because nothing has been edited yet.
    QStringList captions;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            captions << action->text().remove('&') + (action->isEnabled() ? "" : " (greyed)");
    QCOMPARE(captions,
             (QStringList{"Undo (greyed)", "Redo (greyed)", "Cut", "Copy", "Paste", "Delete",
                          "Select All", w->edtCmd->CapitalsOnlyAction()->text()}));
    QAction* paste = menu->findChild<QAction*>("edit-paste");
    QVERIFY(paste);
    // A paste replaces selected text. With the selection gone, " fe" goes in at the cursor, which
    // selectAll left at the end, and "01" becomes "01 FE".
    w->edtCmd->deselect();
    paste->trigger(); // nothing to paste: the field is as it was
    QCOMPARE(w->edtCmd->text(), QString("01"));
    QGuiApplication::clipboard()->setText(" fe");
    paste->trigger();
    QCOMPARE(w->edtCmd->text(), QString("01 FE"));
    menu->close();
    QGuiApplication::clipboard()->clear();
    QMenu* paneMenu = w->mem->CreateContextMenu(w.window.get());
    bool pasteOffered = false;
    for (QAction* action : paneMenu->actions())
        pasteOffered = pasteOffered || (action->text() == "&Paste" && action->isEnabled());
    QVERIFY(pasteOffered);
    delete paneMenu;
}

void TestCommandList::shiftF10OpensTheFocusedControlsMenu() {
    // As the Menu key does: the ASC box's line-end menu, the command field's own menu.
    TestWindow w;
    w->show();
    // Keyboard focus takes effect only in an active window, so waiting until the window is merely
    // exposed would not be enough here.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w->checkSasc->setFocus();
    QTest::keyClick(w->checkSasc, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(w->menuLineEnd->isVisible());
    // The first menu must be gone before the next step, or activePopupWidget() could return it in
    // place of the command field's menu.
    w->menuLineEnd->close();
    w->edtCmd->setFocus();
    QTest::keyClick(w->edtCmd, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu && menu->actions().contains(w->edtCmd->CapitalsOnlyAction()));
    menu->close();
    QCOMPARE(w->edtCmd->text(), QString("COMMAND")); // the key typed nothing
}

void TestCommandList::upAndDownRecallTheCommandsSent() {
    // As a shell's history: Up goes back through the commands sent (a repeat of the newest
    // once), Down forward and then to what was typed; kept between runs.
    WindowOnPort w;
    for (const char* command : {"01", "02 03", "02 03"}) {
        w->edtCmd->setText(command);
        // Send stays disabled while the command before it is paced, and a click on it would be
        // lost. Passes are run until it is enabled again, so all three commands really go out.
        QVERIFY(QTest::qWaitFor([&] {
            ReceivePass(*w);
            return w->btnSend->isEnabled();
        }));
        w->btnSend->click();
    }
    w->edtCmd->setText("04");
    QStringList seen;
    auto press = [&](Qt::Key key) {
        QTest::keyClick(w->edtCmd, key);
        seen << w->edtCmd->text();
    };
    for (Qt::Key key :
         {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down})
        press(key);
    // The history holds 01 and 02 03. The third Up is already at the oldest and stays at 01; Down
    // goes to 02 03 and then to the typed 04, where a further Down stays.
    QCOMPARE(seen, (QStringList{"02 03", "01", "01", "02 03", "04", "04"}));
    QCOMPARE(w.pty.receive(5, 2000), QByteArray("\x01\x02\x03\x02\x03", 5)); // Up sent nothing
    w.destroy();
    // The repeat was sent twice, as the wire shows, but is kept once. The oldest command comes
    // first, and after the restart the first Up brings the last one.
    QVERIFY(w.configText().contains("[HISTORY]\ncount=2\nc0=01\nc1=02 03\n"));
    w.start();
    QTest::keyClick(w->edtCmd, Qt::Key_Up);
    QCOMPARE(w->edtCmd->text(), QString("02 03"));
}

void TestCommandList::lowercaseWhenCapitalsAreOff() {
    // Board shells take lowercase: with "Capitals only" cleared, what is typed is sent as it is.
    WindowOnPort w;
    QVERIFY(w->edtCmd->CapitalsOnly()); // as the window always started
    QTest::keyClicks(w->edtCmd, "x");
    w->edtCmd->clear();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            w->edtCmd->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w->edtCmd, &event); // the menu pops up; the window goes on
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu && menu->actions().contains(w->edtCmd->CapitalsOnlyAction()));
    w->edtCmd->CapitalsOnlyAction()->trigger();
    menu->close();
    QVERIFY(!w->edtCmd->CapitalsOnly());
    QTest::keyClicks(w->edtCmd, "led on");
    QCOMPARE(w->edtCmd->text(), QString("led on"));
    // Text mode is needed here: in hex mode "led on" would be refused as an invalid command.
    w->checkSasc->setChecked(true);
    w->btnSend->click();
    QCOMPARE(w.pty.receive(6), QByteArray("led on"));
    // Ticked again, the field's text is made capital at once.
    w->edtCmd->SetCapitalsOnly(true);
    QCOMPARE(w->edtCmd->text(), QString("LED ON"));
}

void TestCommandList::modesAndTextEntriesAreKept() {
    TestWindow w(QByteArray("[SYSTEM]\nLanguage=2\n"));
    w->checkAsc->setChecked(true);
    w->edtCmd->SetCapitalsOnly(false);
    fill(*w, "shell", "printenv", "");
    w->checkSasc->setChecked(true);
    // The new entry takes its mode from the ASC box at this moment, so the box is set before each
    // click on Add.
    w->btnAdd->click(); // a text entry
    fill(*w, "raw", "01 02", "");
    w->checkSasc->setChecked(false);
    w->btnAdd->click();             // a hex entry
    w->checkSasc->setChecked(true); // as left
    w->menuAnsiColours->trigger();
    w.destroy();
    const QByteArray kept = w.configText();
    QVERIFY2(kept.contains(
                 "[MODES]\nReceiveAsText=1\nShowAnsiColours=1\nSendAsText=1\nCapitalsOnly=0\n"),
             kept.constData());
    // A text entry is saved with its text, check and end keys. The hex entry below has neither
    // text nor end; the "[" that closes its expected block proves that no key follows check.
    QVERIFY2(kept.contains("[cmd0]\nprj=shell\ncmd=printenv\ntxt=\ntext=1\ncheck=0\nend=0\n"),
             kept.constData());
    QVERIFY2(kept.contains("[cmd1]\nprj=raw\ncmd=01 02\ntxt=\ncheck=0\n["), kept.constData());
    w.start();
    QVERIFY(w->checkAsc->isChecked());
    QVERIFY(w->menuAnsiColours->isChecked());
    QVERIFY(!w->edtCmd->CapitalsOnly());
    // The first entry was loaded at start, with its mode.
    QCOMPARE(w->edtCmd->text(), QString("printenv"));
    QVERIFY(w->checkSasc->isChecked());
    w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(1));
    // Loading the hex entry clears the ASC box, although it was ticked when the program ended: the
    // mode belongs to the entry.
    w->DoubleClickEntry();
    QVERIFY(!w->checkSasc->isChecked());
    // A file from before these keys comes back as it was, its entries hex.
    TestWindow old(QByteArray("[SYSTEM]\nLanguage=2\n[LIST]\ncount=1\n[cmd0]\nprj=a\ncmd=AT+GMR\n"
                              "txt=\n"));
    QVERIFY(!old->checkSasc->isChecked() && !old->checkAsc->isChecked());
    QVERIFY(old->edtCmd->CapitalsOnly());
    old.destroy();
    // Nothing was changed in this window, so saving must add neither the [MODES] section nor a
    // text key to the older entry.
    QVERIFY(!old.configText().contains("MODES"));
    QVERIFY(!old.configText().contains("text="));
}

void TestCommandList::keyboardSendsSwitchesAndClears() {
    WindowOnPort w(WindowOnPort::SwitchedOff);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w->edtCmd->setText("01 02");
    w->edtCmd->setFocus();
    // The keys go to the command field because the shortcuts must work while it has the focus,
    // without typing anything into it.
    QTest::keyClick(w->edtCmd, Qt::Key_O, Qt::ControlModifier); // ON
    QVERIFY(w->SwitchedOn() && w->Port().IsOpen());
    ReceivePass(*w); // Send is enabled by the pass that finds the port ready
    QVERIFY(w->btnSend->isEnabled());
    QTest::keyClick(w->edtCmd, Qt::Key_Return); // sends nothing, as ever
    QCOMPARE(w.pty.receive(1, 100), QByteArray());
    QTest::keyClick(w->edtCmd, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(w.pty.receive(2), QByteArray("\x01\x02"));
    QCOMPARE(w->Session().SentCount(), 2);
    // Checked first, so that the empty pane after the next key is the work of the shortcut and not
    // the state it was in anyway.
    QVERIFY(!w->mem->toPlainText().isEmpty());
    QTest::keyClick(w->edtCmd, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w->mem->toPlainText().isEmpty());
    QCOMPARE(w->edtCmd->text(), QString("01 02"));              // the field is left alone
    QTest::keyClick(w->edtCmd, Qt::Key_O, Qt::ControlModifier); // OFF
    QVERIFY(!w->SwitchedOn() && !w->Port().IsOpen());
    // The tips have to name the shortcuts, as the captions do not show them.
    QVERIFY(w->btnSend->toolTip().contains("Ctrl+Return"));
    QVERIFY(w->cmdCom->toolTip().contains("Ctrl+O"));
    QVERIFY(w->btnClear->toolTip().contains("Ctrl+Shift+K"));
}

QTEST_MAIN(TestCommandList)
#include "tst_commandlist.moc"
