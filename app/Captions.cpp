// SPDX-License-Identifier: GPL-3.0-or-later
// The two caption languages: the window caption, nineteen control captions, and the control
// lines', line ends' and checks' menus.
#include "Main.h"

#include "UpperCaseLineEdit.h"

#include "ControlCaptions.h"
#include "FindBar.h"
#include "SettingsFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
// Window caption, then the controls in the order the handlers set them.
struct Captions {
    // Every field has the same type and the tables below fill them by position, so two swapped
    // strings still compile and simply land on the wrong controls. A field added here needs its
    // string at the same place in both tables.
    const char* window;
    const char* btnAdd;
    const char* btnReplace;
    const char* btnDel;
    const char* btnSend;
    const char* btnClear;
    const char* cmdCls;
    const char* groupS;
    const char* groupR;
    const char* groupAvr1;
    const char* groupAvr2;
    const char* groupAvr3;
    const char* groupAvr4;
    const char* checkAvr;
    const char* cmdAvrsend;
    const char* labelA;
    const char* labelB;
    const char* labelC;
    const char* labelD;
    const char* labelE;
};

// 发送 stands here three times: fifth for btnSend, eighth for groupS and fifteenth for cmdAvrsend.
// Count positions rather than matching by text when changing an entry.
constexpr Captions kChinese = {
    "塔维克斯 -> 嵌入式串口调试终端 版本:071020",
    "追加",
    "替换",
    "删除",
    "发送",
    "清除",
    "清零",
    "发送",
    "接收",
    "步骤 1：选择芯片类型",
    "步骤 2：设置串口",
    "步骤 3：自动加载代码",
    "步骤 4：升级指令(Hex)",
    "自动加载，方便调试",
    "发送",
    "端口",
    "波特率",
    "数据位",
    "停止位",
    "效验",
};

constexpr Captions kEnglish = {
    "Tarvex -> Serial Terminal for Embedded Developers Ver:071020",
    "Append",
    "Replace",
    "Delete",
    "Send",
    "Clear",
    "Clear Count",
    "Send",
    "Receive",
    "Step 1: Select MCU Type",
    "Step 2: Set Port",
    "Step 3: Auto Reload Code",
    "Step 4: Boot Command(Hex)",
    "Auto reload for Debug",
    "Send",
    "Com:",
    "Baud:",
    "Bits:",
    "StopBits:",
    "Even/Odd:",
};
// The strings in braces are lists read by index, so their order is part of their meaning: in the
// line ends, 0 is no line end and 3 is CR LF. A %1 is a place to be filled in later and has to
// survive any rewording.
constexpr ControlCaptions kChineseControls = {
    "脉冲 100 毫秒",
    "发送中断信号",
    {"无结束符", "CR", "LF", "CR LF"},
    "文本命令的结尾：%1（右键菜单选择）",
    {"无", "CR", "LF", "CR LF"},
    "勾选时，串口打开期间 %1 为高电平（右键菜单：脉冲 100 毫秒）",
    "%1：tcp:// 端口没有控制线",
    "打开或关闭串口；右键菜单发送中断信号",
    {"异或 (0x7F ^ 各字节)", "8 位累加和", "CRC-16/MODBUS（低字节在前）",
     "CRC-16/CCITT-FALSE（高字节在前）", "CRC-32（低字节在前）"},
    {"异或", "8 位累加和", "CRC-16/MODBUS", "CRC-16/CCITT-FALSE", "CRC-32"},
    "勾选时在命令后加 %1 校验（右键菜单选择）",
    "校验：%1",
};

// Entry for entry the same order as the Chinese table, inside the nested lists too, because one
// index picks from either language.
constexpr ControlCaptions kEnglishControls = {
    "Pulse for 100 ms",
    "Send break",
    {"No line end", "CR", "LF", "CR LF"},
    "Text commands end with: %1 (context menu)",
    {"nothing", "CR", "LF", "CR LF"},
    "%1 is raised while the port is ON when ticked (context menu: Pulse for 100 ms)",
    "%1: a tcp:// port has no control lines",
    "Switches the port on or off; its context menu sends a break",
    {"XOR (0x7F ^ each byte)", "8-bit sum", "CRC-16/MODBUS (low byte first)",
     "CRC-16/CCITT-FALSE (high byte first)", "CRC-32 (low byte first)"},
    {"XOR", "8-bit sum", "CRC-16/MODBUS", "CRC-16/CCITT-FALSE", "CRC-32"},
    "Adds the %1 check after the command when ticked (context menu)",
    "Check: %1",
};
} // namespace

// With --settings, the folder's name ends the title: one window a board, told apart in the
// task bar.
QString SettingsFolderSuffix() {
    const QString folder = SettingsFolderOption();
    if (folder.isEmpty())
        return QString();
    // The file name is what follows the last slash, so a path that ends in a slash has none and
    // the whole path is shown instead. For example, /boards/left gives " - left", while
    // /boards/left/ gives " - /boards/left/".
    const QString name = QFileInfo(folder).fileName();
    return QStringLiteral(" - ") + (name.isEmpty() ? folder : name);
}

// Any value other than English gives the Chinese table. That matters because ReadConfiguration
// casts whatever number the file holds to Language. The reference is to a constant table, so
// callers may keep it.
const ControlCaptions& ControlCaptionsFor(Language language) {
    return language == English ? kEnglishControls : kChineseControls;
}

// Sets every text afresh from the tables and the current state, so it can run again at each
// language switch. It does not store the language itself: the menu handlers set languageCode
// before calling, and several helpers called below are given no language.
void TfrmMain::ApplyCaptions(Language language) {
    const Captions& c = language == English ? kEnglish : kChinese;
    auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    // Built from the table's caption each time, not from the title on screen, so switching
    // languages does not add the folder's name twice.
    setWindowTitle(text(c.window) + SettingsFolderSuffix());
    btnAdd->setText(text(c.btnAdd));
    btnReplace->setText(text(c.btnReplace));
    btnDel->setText(text(c.btnDel));
    btnSend->setText(text(c.btnSend));
    btnClear->setText(text(c.btnClear));
    cmdCls->setText(text(c.cmdCls));
    groupS->setTitle(text(c.groupS));
    groupR->setTitle(text(c.groupR));
    groupAvr1->setTitle(text(c.groupAvr1));
    groupAvr2->setTitle(text(c.groupAvr2));
    groupAvr3->setTitle(text(c.groupAvr3));
    groupAvr4->setTitle(text(c.groupAvr4));
    checkAvr->setText(text(c.checkAvr));
    cmdAvrsend->setText(text(c.cmdAvrsend));
    labelA->setText(text(c.labelA));
    labelB->setText(text(c.labelB));
    labelC->setText(text(c.labelC));
    labelD->setText(text(c.labelD));
    labelE->setText(text(c.labelE));
    // Labels size themselves to their text, as the design's labels do.
    for (QLabel* label : {labelA, labelB, labelC, labelD, labelE})
        label->adjustSize();
    const ControlCaptions& controls = ControlCaptionsFor(language);
    PulseDTR1->setText(text(controls.pulse));
    PulseRTS1->setText(text(controls.pulse));
    SendBreak1->setText(text(controls.sendBreak));
    // The index ties each menu item to its text, and the 4 is written out here: another line end
    // needs this bound changed as well as a text in both tables.
    for (int end = 0; end < 4; ++end)
        LineEnd1[end]->setText(text(controls.lineEnds[end]));
    for (int kind = 0; kind < kCheckKinds; ++kind)
        CheckKind1[kind]->setText(text(controls.checkKinds[kind]));
    ApplyAccessibleNames(language);
    UpdateLineControls();
    // This call and the next pass the value already held, so the user's choice stays and only the
    // wording around it is renewed.
    SetTextLineEnd(textLineEnd); // its tooltip
    SetCheckKind(checkKind);     // its tooltip and name
    ApplySessionCaptions(language);
}

// These texts depend on the session as well as the language. The log paths are those open at the
// moment of the call, so the captions are right only until a log is opened or closed.
void TfrmMain::ApplySessionCaptions(Language language) {
    const bool english = language == English;
    // The %1 is left open on purpose: the number of bytes is not known here, so the session
    // receives the text with its place still unfilled.
    session->SetSkippedNote(english ? QStringLiteral("[%1 bytes not shown: the window fell behind]")
                                    : QStringLiteral("[%1 字节未显示：窗口跟不上]"));
    // Alt+L is the Language menu's: this one is Alt+G.
    menuLog->setTitle(english ? QStringLiteral("Lo&g") : QStringLiteral("日志(&G)"));
    menuStartLog->setText(english ? QStringLiteral("Start logging…") : QStringLiteral("开始记录…"));
    const QString stopping =
        english ? QStringLiteral("Stop logging to %1") : QStringLiteral("停止记录到 %1");
    // Either log may be absent, and a null one is skipped. With a.log and a.raw both open the menu
    // item reads "Stop logging to a.log, a.raw"; with one open it names that one alone.
    QStringList logs;
    for (const SessionLog* log : {sessionLog.get(), rawLog.get()})
        if (log)
            logs << log->Path();
    const QString files = logs.join(QStringLiteral(", "));
    // Without an open log the shorter caption is used, since the longer one would end in "to" with
    // nothing after it.
    menuStopLog->setText(!logs.isEmpty() ? stopping.arg(files)
                         : english       ? QStringLiteral("Stop logging")
                                         : QStringLiteral("停止记录"));
    menuSendFile->setText(english ? QStringLiteral("Send a file…") : QStringLiteral("发送文件…"));
    menuArrivalTimes->setText(english ? QStringLiteral("Show arrival times")
                                      : QStringLiteral("显示接收时间"));
    menuAnsiColours->setText(english ? QStringLiteral("Show ANSI colours")
                                     : QStringLiteral("显示 ANSI 颜色"));
    menuHexWithText->setText(english ? QStringLiteral("Hex with text beside")
                                     : QStringLiteral("十六进制并列文本"));
    menuLineEndsOnly->setText(english ? QStringLiteral("New line only at the board's line end")
                                      : QStringLiteral("仅在设备的行尾换行"));
    menuRowsAtPause->setText(english ? QStringLiteral("New hex row after a pause")
                                     : QStringLiteral("停顿后另起一行十六进制"));
    menuShowSent->setText(english ? QStringLiteral("Show sent commands")
                                  : QStringLiteral("显示发送的命令"));
    menuTerminalView->setText(english ? QStringLiteral("Terminal view")
                                      : QStringLiteral("终端视图"));
    termFindBar->ApplyCaptions(english);
    termMemo->setAccessibleName(english ? QStringLiteral("Terminal") : QStringLiteral("终端"));
    // The buttons' tooltips name their keyboard shortcuts (MainBindings.cpp).
    ShowRepeatState(); // Send's, with the repeat's count while one runs
    ShowPortToggle();  // the toggle's tooltip, and its menu's reopen item
    btnClear->setToolTip(english ? QStringLiteral("Clear the receive pane (Ctrl+Shift+K)")
                                 : QStringLiteral("清空接收区 (Ctrl+Shift+K)"));
    edtCmd->CapitalsOnlyAction()->setText(english ? QStringLiteral("Capitals only")
                                                  : QStringLiteral("只用大写字母"));
    menuSavePane->setText(english ? QStringLiteral("Save as…") : QStringLiteral("另存为…"));
    menuFind->setText(english ? QStringLiteral("Find…") : QStringLiteral("查找…"));
    findBar->ApplyCaptions(english);
    if (!logs.isEmpty())
        labelLogging->setToolTip(
            (english ? QStringLiteral("Logging to %1") : QStringLiteral("正在记录到 %1"))
                .arg(files));
    labelLogging->setAccessibleName(english ? QStringLiteral("Logging")
                                            : QStringLiteral("正在记录"));
    // Read back from the tooltip, so it has to come after the tooltip is set; earlier it would
    // pick up the text of the previous language.
    labelLogging->setAccessibleDescription(labelLogging->toolTip());
}

// The code is stored before the captions are applied. Nothing is written to disk here:
// CollectConfiguration takes languageCode when the settings are saved, which is how the choice
// reaches the next start.
void TfrmMain::menuChinesesimpleClick() {
    languageCode = Chinese;
    ApplyCaptions(Chinese);
}

void TfrmMain::menuEnglishClick() {
    languageCode = English;
    ApplyCaptions(English);
}
