// SPDX-License-Identifier: GPL-3.0-or-later
// The line view's choices in the real window: what starts a line, a hex row after a pause, and
// sent commands among the received lines; off at a first start, on the pane's menu, kept.
#include "FakeClock.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {
void show(WindowUnderTest& w, const QByteArray& bytes) {
    w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             uint32_t(bytes.size()));
}

QString paneText(WindowUnderTest& w) {
    w.Pane().Flush();
    return w.mem->toPlainText();
}
} // namespace

class TestLineView : public QObject {
    Q_OBJECT
  private slots:
    void choicesStandInThePanesMenuOffAndKept();
    void lineEndsOnlyFollowsTheView();
    void aSentCommandStandsAmongTheReceivedLines();
};

void TestLineView::choicesStandInThePanesMenuOffAndKept() {
    TestWindow w(QByteArray("[SYSTEM]\nLanguage=2\n"));
    QAction* const choices[] = {w->menuLineEndsOnly, w->menuRowsAtPause, w->menuShowSent};
    emit w->mem->customContextMenuRequested(QPoint(5, 5));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    for (QAction* choice : choices) {
        QVERIFY(menu->actions().contains(choice));
        QVERIFY(choice->isCheckable());
        QVERIFY2(!choice->isChecked(), qPrintable(choice->text())); // the window as it always was
    }
    menu->close();
    QCOMPARE(w->menuLineEndsOnly->text(), QString("New line only at the board's line end"));
    w->menuChinesesimple->trigger();
    QCOMPARE(w->menuShowSent->text(), QString("显示发送的命令"));
    w->checkAsc->setChecked(true);
    w->menuLineEndsOnly->trigger();
    w->menuShowSent->trigger();
    w.destroy();
    QByteArray kept = w.configText();
    QVERIFY2(kept.contains("LineEndsOnly=1\n") && kept.contains("ShowSent=1\n"), kept.constData());
    QVERIFY2(!kept.contains("HexRowsAtPause"), kept.constData()); // at its default: not written
    w.start();
    QVERIFY(w->menuLineEndsOnly->isChecked());
    QVERIFY(w->menuShowSent->isChecked());
    QVERIFY(!w->menuRowsAtPause->isChecked());
}

void TestLineView::lineEndsOnlyFollowsTheView() {
    TestWindow w;
    FakeClock clock(50000);
    QVERIFY(!w->menuLineEndsOnly->isEnabled()); // the hex view has no line ends
    w->checkAsc->setChecked(true);
    w->menuLineEndsOnly->trigger();
    // Back in the hex view its lines still come by the pause; the item is grey and stays ticked.
    w->checkAsc->setChecked(false);
    QVERIFY(!w->menuLineEndsOnly->isEnabled());
    QVERIFY(w->menuLineEndsOnly->isChecked());
    w->btnClear->click();
    show(*w, "\x01");
    clock.now += 500;
    show(*w, "\x02");
    QCOMPARE(paneText(*w), QString("01 \n02 "));
    // In the text view a pause no longer splits the line; the board's CR LF does.
    w->checkAsc->setChecked(true);
    QVERIFY(w->menuLineEndsOnly->isEnabled());
    w->btnClear->click();
    for (const char* read : {"uart:~$ ", "he", "lp\r", "\nok"}) {
        show(*w, read);
        clock.now += 500;
    }
    QCOMPARE(paneText(*w), QString("uart:~$ help\nok"));
    // Off again, the pause rule is back from the next read on.
    w->menuLineEndsOnly->trigger();
    show(*w, "!");
    QCOMPARE(paneText(*w), QString("uart:~$ help\nok\n!"));
}

void TestLineView::aSentCommandStandsAmongTheReceivedLines() {
    WindowOnPort w;
    w->Session().Run(); // passes as the program runs them: the reader wakes the session
    w->checkAsc->setChecked(true);
    w->menuShowSent->trigger();
    w->btnClear->click();
    QVERIFY(w.pty.send("> "));
    QTRY_COMPARE(paneText(*w), QString("> "));
    w->checkSasc->setChecked(true);
    w->edtCmd->SetCapitalsOnly(false);
    w->edtCmd->setText("ver");
    QTRY_VERIFY(w->btnSend->isEnabled());
    w->btnSend->click();
    QCOMPARE(w.pty.receive(3), QByteArray("ver"));
    QCOMPARE(paneText(*w), QString("> \nver"));
    QVERIFY(w.pty.send("1.2\r\n"));
    QTRY_COMPARE(paneText(*w), QString("> \nver\n1.2\n"));
    // The command is counted as sent, not received; the field keeps it for the next send.
    QCOMPARE(w->Session().ReceivedCount(), 7);
    QCOMPARE(w->Session().SentCount(), 3);
    QCOMPARE(w->edtCmd->text(), QString("ver"));
}

QTEST_MAIN(TestLineView)
#include "tst_lineview.moc"
