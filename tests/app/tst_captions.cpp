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

class TestCaptions : public QObject {
    Q_OBJECT
  private slots:
    void targets_data();
    void targets();
    void windowCaptionCarriesVersion();
    void untouchedTexts();
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
};

namespace {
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
    for (const auto& row : rows)
        QTest::newRow(row[0]) << row[0] << QString(row[1]) << QString(row[2]);
}

void TestCaptions::targets() {
    QFETCH(QString, name);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    TestWindow w;
    QWidget* control = w->findChild<QWidget*>(name);
    QCOMPARE(captionOf(control), chinese);
    w->menuEnglish->trigger();
    QCOMPARE(w->languageCode, 2);
    QCOMPARE(captionOf(control), english);
    w->menuChinesesimple->trigger();
    QCOMPARE(w->languageCode, 1);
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
    int checked = 0;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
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
    QCOMPARE(w->cboRate->lineEdit()->accessibleName(), w->cboRate->accessibleName());
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
