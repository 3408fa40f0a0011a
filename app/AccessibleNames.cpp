// SPDX-License-Identifier: GPL-3.0-or-later
// Names and descriptions for a screen reader, in both caption languages, for the controls
// that have no caption of their own; a control with a caption is named by it.
#include "Main.h"

#include "ControlCaptions.h"
#include "UpperCaseLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
struct Spoken {
    const char* chineseName;
    const char* englishName;
    const char* chineseDescription;
    const char* englishDescription;
};

void speak(QWidget* control, const Spoken& spoken, Language language) {
    const bool english = language == English;
    const QString name = QString::fromUtf8(english ? spoken.englishName : spoken.chineseName);
    const QString description =
        QString::fromUtf8(english ? spoken.englishDescription : spoken.chineseDescription);
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    // The text field of an editable box is what takes the focus: it says the same.
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) {
        box->lineEdit()->setAccessibleName(name);
        box->lineEdit()->setAccessibleDescription(description);
    }
}
} // namespace

void TfrmMain::ApplyAccessibleNames(Language language) {
    const std::pair<QWidget*, Spoken> table[] = {
        {lstvCmd,
         {"命令列表", "Command list", "保存的命令：项目、命令串、说明",
          "Stored commands: project, command, comment"}},
        {edtPrj, {"项目名称", "Project name", "命令的项目名称", "Project name of the command"}},
        {edtCmd,
         {"命令串", "Command", "要发送的命令：十六进制字节或文本",
          "The command to send: hex pairs or text"}},
        {edtTxt, {"说明", "Comment", "命令的说明", "Comment of the command"}},
        {mem,
         {"接收窗口", "Received data", "收到的字节：十六进制或文本",
          "Bytes received, as hex pairs or text"}},
        {Memo2,
         {"列标尺", "Column ruler", "接收窗口的列号", "Column numbers of the received data"}},
        {Memo1, {"行标尺", "Row ruler", "接收窗口的行号", "Row numbers of the received data"}},
        {cboComN, {"串口", "Port", "要打开的串口", "The serial port to switch on"}},
        {cboRate, {"波特率", "Baud rate", "串口的波特率", "Baud rate of the port"}},
        {cboN, {"数据位", "Data bits", "串口的数据位", "Data bits of the port"}},
        {cboStop, {"停止位", "Stop bits", "串口的停止位", "Stop bits of the port"}},
        {cboEven, {"校验", "Parity", "串口的校验", "Parity of the port"}},
        {cboAvr, {"芯片类型", "MCU type", "要升级的芯片", "The chip to update"}},
        {cboAvrinbps,
         {"芯片升级波特率", "MCU update baud rate", "芯片升级时的波特率",
          "Baud rate of the chip's update"}},
        {cboAvrcom,
         {"升级端口", "Update port", "发送升级命令的串口",
          "The port that sends the update command"}},
        {cboAvrbps,
         {"升级端口波特率", "Update port baud rate", "发送升级命令的波特率",
          "Baud rate of the update port"}},
        {cboAvrbits,
         {"升级端口数据位", "Update port data bits", "发送升级命令的数据位",
          "Data bits of the update port"}},
        {cboAvrstop,
         {"升级端口停止位", "Update port stop bits", "发送升级命令的停止位",
          "Stop bits of the update port"}},
        {cboAvreven,
         {"升级端口校验", "Update port parity", "发送升级命令的校验", "Parity of the update port"}},
        {edtAvrcmd,
         {"升级指令", "Boot command", "升级指令：十六进制字节", "The boot command, as hex pairs"}},
        {labelSend, {"", "", "发送的字节总数", "Total of bytes sent"}},
        {labelRev, {"", "", "接收的字节总数", "Total of bytes received"}},
        // Captions that stay as they are in both languages.
        {btnInsert,
         {"插入", "Insert", "把输入框插入到所选命令之前",
          "Inserts the fields before the selected command"}},
        {checkAsc,
         {"文本显示", "Show as text", "接收的字节显示为文本，不选则为十六进制",
          "Shows received bytes as text; unticked, as hex pairs"}},
        {checkN,
         {"斜杠换行", "Line break before slash", "在每个 '/' 之前换行（文本显示）",
          "Starts a line before each '/' (text view)"}},
        {checkSasc,
         {"文本命令", "Send as text", "命令按文本发送，不选则为十六进制",
          "Sends the command as text; unticked, as hex pairs"}},
        {checkDTR, {"DTR", "DTR", "数据终端就绪线", "Data terminal ready line"}},
        {chectRTS, {"RTS", "RTS", "请求发送线", "Request to send line"}},
    };
    for (const auto& [control, spoken] : table)
        speak(control, spoken, language);
    // The counters say their count with what it counts.
    SpeakCount(labelSend);
    SpeakCount(labelRev);
    // The toggle's caption is its state; the description says what it switches.
    cmdCom->setAccessibleDescription(
        QString::fromUtf8(ControlCaptionsFor(language).comDescription));
    // The line boxes and the ASC box describe themselves by their tooltips (LineControls.cpp,
    // SendControls.cpp); the ECC box is named by its check there too; their menus by their
    // items.
    menuDTR->setAccessibleName(QStringLiteral("DTR"));
    menuRTS->setAccessibleName(QStringLiteral("RTS"));
    menuCom->setAccessibleName(QStringLiteral("ON/OFF"));
    menuLineEnd->setAccessibleName(
        QString::fromUtf8(language == English ? "Line end of text commands" : "文本命令的结尾"));
    menuCheckKind->setAccessibleName(
        QString::fromUtf8(language == English ? "Check after commands" : "命令后的校验"));
}
