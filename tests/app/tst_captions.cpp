// SPDX-License-Identifier: GPL-3.0-or-later
// The two caption languages: every target in both, and the texts no language changes.
#include "TestWindow.h"
#include "UpperCaseLineEdit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Switches a real window between Chinese and English through its two menu actions and compares the
// captions, the window title and the names a screen reader gets. The window starts in Chinese, so
// a test that needs English triggers menuEnglish first. Every test builds its own TestWindow, so
// no language or count carries over to the next. The slots ending in _data fill a table, and Qt
// Test runs the slot of the same name once for each row, which QFETCH reads by column name.
class TestCaptions : public QObject {
    Q_OBJECT
  private slots:
    void targets_data();
    void targets();
    void windowCaptionCarriesVersion();
    void untouchedTexts();
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
    void namesFollowTheLanguage();
    void countersAreReadWithTheirCount_data();
    void countersAreReadWithTheirCount();
};

namespace {
// The control must be a group box, a button of some kind or a label, as the result of the last
// cast is used without a check. Check boxes go through the QAbstractButton branch, so checkAvr
// needs no case of its own.
QString captionOf(QWidget* control) {
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    return qobject_cast<QLabel*>(control)->text();
}
} // namespace

void TestCaptions::targets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const char* rows[][3] = {
        {"btnAdd", "追加", "Append"},
        {"btnReplace", "替换", "Replace"},
        {"btnDel", "删除", "Delete"},
        {"btnSend", "发送", "Send"},
        {"btnClear", "清除", "Clear"},
        {"cmdCls", "清零", "Clear Count"},
        {"groupS", "发送", "Send"},
        {"groupR", "接收", "Receive"},
        {"groupAvr1", "步骤 1：选择芯片类型", "Step 1: Select MCU Type"},
        {"groupAvr2", "步骤 2：设置串口", "Step 2: Set Port"},
        {"groupAvr3", "步骤 3：自动加载代码", "Step 3: Auto Reload Code"},
        {"groupAvr4", "步骤 4：升级指令(Hex)", "Step 4: Boot Command(Hex)"},
        {"checkAvr", "自动加载，方便调试", "Auto reload for Debug"},
        {"cmdAvrsend", "发送", "Send"},
        {"labelA", "端口", "Com:"},
        {"labelB", "波特率", "Baud:"},
        {"labelC", "数据位", "Bits:"},
        {"labelD", "停止位", "StopBits:"},
        {"labelE", "效验", "Even/Odd:"},
    };
    // The object name serves twice: as the row's tag, so that a failure shows which control it
    // was, and as the key that targets() hands to findChild.
    for (const auto& row : rows)
        QTest::newRow(row[0]) << row[0] << QString(row[1]) << QString(row[2]);
}

void TestCaptions::targets() {
    QFETCH(QString, name);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    TestWindow w;
    QWidget* control = w->findChild<QWidget*>(name);
    // Compared before any switch, so this also pins Chinese as the language at start. The way back
    // at the end shows that a caption can be restored after it was replaced.
    QCOMPARE(captionOf(control), chinese);
    w->menuEnglish->trigger();
    QCOMPARE(w->English(), true);
    QCOMPARE(captionOf(control), english);
    w->menuChinesesimple->trigger();
    QCOMPARE(w->English(), false);
    QCOMPARE(captionOf(control), chinese);
}

void TestCaptions::windowCaptionCarriesVersion() {
    TestWindow w;
    QVERIFY(w->windowTitle().contains(" -> "));
    QVERIFY(w->windowTitle().contains("版本:071020"));
    w->menuEnglish->trigger();
    QVERIFY(w->windowTitle().startsWith("Tarvex -> "));
    QVERIFY(w->windowTitle().contains("Ver:071020"));
}

void TestCaptions::untouchedTexts() {
    TestWindow w;
    // The switch comes first: a Chinese text such as 插入 that is still there in English shows that
    // the switch left it alone.
    w->menuEnglish->trigger();
    QCOMPARE(w->btnInsert->text(), QString("插入"));
    QCOMPARE(w->lstvCmd->headerItem()->text(0), QString("项目"));
    QCOMPARE(w->checkSasc->text(), QString("ASC"));
    QCOMPARE(w->checkN->text(), QString("/R"));
    QCOMPARE(w->cmdCom->text(), QString("OFF"));
    QCOMPARE(w->menuEnglish->text(), QString("English"));
    QCOMPARE(w->About1->text(), QString("About"));
    QVERIFY(!w->menuEnglish->isCheckable());
}

void TestCaptions::everyFocusableControlHasAName_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void TestCaptions::everyFocusableControlHasAName() {
    QFETCH(bool, english);
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Switched from the other language, as a user switches.
    (english ? w->menuChinesesimple : w->menuEnglish)->trigger();
    (english ? w->menuEnglish : w->menuChinesesimple)->trigger();
    QSet<QString> namesOfTheOtherLanguage;
    // Without this count the test would also pass if the filter below skipped every widget.
    int checked = 0;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        // TabFocus is one bit of the policy, so StrongFocus and WheelFocus match as well. Disabled
        // and hidden controls are passed over, since Tab does not stop at them.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
            !widget->isVisibleTo(w.window.get()))
            continue;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(spoken);
        const QString name = spoken->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(),
                 qPrintable(widget->metaObject()->className() + QString(" ") +
                            widget->objectName() + " of " +
                            (widget->parentWidget() ? widget->parentWidget()->objectName() : "")));
        ++checked;
    }
    QVERIFY(checked >= 35); // the whole keyboard order, and the boxes' text fields
    // The names follow the language.
    QCOMPARE(w->edtCmd->accessibleName(), english ? QString("Command") : QString("命令串"));
    // The text field inside the combo box is a widget with a name of its own, so it has to be
    // given the same one as its box.
    QCOMPARE(w->cboRate->lineEdit()->accessibleName(), w->cboRate->accessibleName());
}

void TestCaptions::namesFollowTheLanguage() {
    TestWindow w;
    w->menuEnglish->trigger();
    // In English, nothing a screen reader says of a control is Chinese, though a caption may be.
    auto chinese = [](const QString& text) {
        // 插 (U+63D2) falls inside this range and counts as Chinese. The full-width colon (U+FF1A)
        // lies above it and does not, so punctuation alone is not reported.
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() >= 0x2E80 && c.unicode() < 0xA000; });
    };
    QStringList spokenInChinese;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
        if (!spoken || widget == static_cast<QWidget*>(w->mem))
            continue; // the pane's text is what came, not a name
        for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description})
            if (chinese(spoken->text(kind)))
                spokenInChinese << widget->objectName() + ": " + spoken->text(kind);
    }
    QCOMPARE(spokenInChinese, QStringList());
    QCOMPARE(w->btnInsert->text(), QString("插入")); // the caption stays
    QCOMPARE(w->btnInsert->accessibleName(), QString("Insert"));
    w->menuChinesesimple->trigger();
    QCOMPARE(w->btnInsert->accessibleName(), QString("插入"));
    QCOMPARE(w->checkAsc->accessibleName(), QString("文本显示"));
}

void TestCaptions::countersAreReadWithTheirCount_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("sent");
    QTest::newRow("Chinese") << false << "已接收字节数：3"
                             << "已发送字节数：0";
    QTest::newRow("English") << true << "Bytes received: 3"
                             << "Bytes sent: 0";
}

void TestCaptions::countersAreReadWithTheirCount() {
    QFETCH(bool, english);
    QFETCH(QString, received);
    QFETCH(QString, sent);
    TestWindow w;
    (english ? w->menuEnglish : w->menuChinesesimple)->trigger();
    w->Session().ShowReceived(reinterpret_cast<const uint8_t*>("abc"), 3);
    // The label may change after ShowReceived has returned, so the event loop runs until it shows
    // 3; the names are read after that.
    QTRY_COMPARE(w->labelRev->text(), QString("3"));
    auto spokenName = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(spokenName(w->labelRev), received);
    QCOMPARE(spokenName(w->labelSend), sent);
    // A language switch says the same count in the other language.
    (english ? w->menuChinesesimple : w->menuEnglish)->trigger();
    // The row holds the text of one language only, so after the switch the test asks for a
    // different name that still ends in the same count.
    QVERIFY(spokenName(w->labelRev) != received);
    QVERIFY(spokenName(w->labelRev).endsWith("3"));
    w->cmdCls->click();
    QVERIFY(spokenName(w->labelRev).endsWith("0"));
}

// The macro supplies main() with a QApplication, which widgets need. The moc output is included
// below because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
