// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Pellum.cfg into the controls at start-up and writing them back at exit.
#include "Main.h"

#include "ComboText.h"
#include "ConfigurationWrites.h"
#include "IniFile.h"
#include "LocaleCodec.h"
#include "ModalBoxes.h"
#include "SettingsFolder.h"
#include "UpperCaseLineEdit.h"
#include "WholeNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTreeWidget>

namespace {
// A damaged count cannot make the start-up hang.
constexpr int32_t kMaxEntries = 100000;

// The charset of a file's texts: the locale's, or GB18030 for a file that is not valid in it
// (a file from a Chinese Windows system holds GBK, which GB18030 contains).
QByteArray charsetOf(const IniFile& ini) {
    const QByteArray locale = LocaleCodec::CharsetName();
    return LocaleCodec::IsValid(ini.Text(), locale) ? locale : QByteArrayLiteral("GB18030");
}

QString text(const IniFile& ini, const QByteArray& charset, const QByteArray& section,
             const char* key, const char* fallback) {
    return LocaleCodec::ToQString(ini.ReadString(section, key, fallback), charset);
}

// Keys a Windows copy of the program does not know go into a section of their own, and only
// when they differ from what a file without them means: such a file stays as it was.
constexpr char kRecordSection[] = "RECORD";
constexpr char kModesSection[] = "MODES";
constexpr char kWindowSection[] = "WINDOW";
// An index outside the list leaves the box with no entry selected.
void selectIndex(QComboBox* box, int64_t index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

constexpr char kHistorySection[] = "HISTORY";
QByteArray historyKey(int32_t i) {
    return "c" + QByteArray::number(i);
}

QByteArray entrySection(int32_t i) {
    return "cmd" + QByteArray::number(i);
}
} // namespace

QString TfrmMain::ConfigurationPath() const {
    return settingsFolder + QStringLiteral("/Pellum.cfg");
}

int32_t TfrmMain::ReadConfiguration() {
    const IniFile ini(StartingConfiguration(settingsFolder, exeFolder));
    // A file that is there but cannot be read must not be replaced by this run's defaults.
    configurationUnreadable = !ini.ReadProblem().isEmpty();
    if (configurationUnreadable)
        ModalBoxes::ShowException(
            QStringLiteral("Unable to read %1: %2. The settings of this run will not be saved.")
                .arg(ini.Path(), ini.ReadProblem()));
    const QByteArray charset = charsetOf(ini);

    // Any stored code is taken; the start shows English for 2 and Chinese for the rest.
    languageCode = Language(ini.ReadInteger("SYSTEM", "Language", Chinese));
    // Stored as the port number: 1 for the first entry (64-bit, so a damaged minimum is no
    // overflow).
    selectIndex(cboComN, int64_t(ini.ReadInteger("SYSTEM", "SerialPort", 1)) - 1);
    SetComboText(cboRate, QString::number(ini.ReadInteger("SYSTEM", "BaudRate", 9600)));
    SetComboText(cboN, QString::number(ini.ReadInteger("SYSTEM", "Length", 8)));
    SetComboText(cboStop, QString::number(ini.ReadInteger("SYSTEM", "Stopbits", 1)));
    selectIndex(cboEven, ini.ReadInteger("SYSTEM", "Even", 0));

    SetComboText(cboAvr, text(ini, charset, "AVR", "MCU", "Atmega1280"));
    SetComboText(cboAvrinbps, text(ini, charset, "AVR", "MCU_IAP_bps", "57600"));
    selectIndex(cboAvrcom, ini.ReadInteger("AVR", "ComPort", 0));
    SetComboText(cboAvrbps, text(ini, charset, "AVR", "ComBps", "9600"));
    SetComboText(cboAvrbits, text(ini, charset, "AVR", "ComBits", "8"));
    SetComboText(cboAvrstop, text(ini, charset, "AVR", "ComStop", "1"));
    selectIndex(cboAvreven, ini.ReadInteger("AVR", "ComEven", 1));
    checkAvr->setChecked(ini.ReadInteger("AVR", "ComAutoReload", 1) != 0);
    edtAvrcmd->setText(text(ini, charset, "AVR", "AvrCommand", "59 48 01 FE 02 00 FF FF"));

    logFolder = text(ini, charset, kRecordSection, "LogFolder", "");
    // The commands sent, oldest first, for Up and Down; a file without them has none.
    QStringList sent;
    const int32_t sentCount =
        std::clamp<int32_t>(ini.ReadInteger(kHistorySection, "count", 0), 0, CommandHistory::kKept);
    for (int32_t i = 0; i < sentCount; ++i)
        sent << text(ini, charset, kHistorySection, historyKey(i).constData(), "");
    commandHistory.SetCommands(sent);
    menuArrivalTimes->setChecked(ini.ReadInteger(kRecordSection, "ArrivalTimes", 0) != 0);
    pane->ShowArrivalTimes(menuArrivalTimes->isChecked());

    const int32_t count = ini.ReadInteger("LIST", "count", 0);
    QList<QTreeWidgetItem*> entries;
    for (int32_t i = 0; i < count && i < kMaxEntries; ++i) {
        const QByteArray section = entrySection(i);
        auto* item = new QTreeWidgetItem;
        item->setText(0, LocaleCodec::ToQString(ini.ReadString(section, "prj", {}), charset));
        item->setText(1, LocaleCodec::ToQString(ini.ReadString(section, "cmd", {}), charset));
        item->setText(2, LocaleCodec::ToQString(ini.ReadString(section, "txt", {}), charset));
        // A text command says so; an entry without the key is hex pairs, as all were before.
        item->setData(1, kEntryIsText, ini.ReadInteger(section, "text", 0) != 0);
        // Its check and line end, where they were kept; without them it says nothing of either.
        if (ini.Find(section, "check"))
            item->setData(1, kEntryCheck, ini.ReadInteger(section, "check", 0) != 0);
        if (ini.Find(section, "end")) {
            const int32_t end = ini.ReadInteger(section, "end", 0);
            if (end >= int32_t(LineEnd::None) && end <= int32_t(LineEnd::CrLf))
                item->setData(1, kEntryLineEnd, int(end));
        }
        entries.append(item);
    }
    lstvCmd->addTopLevelItems(entries);

    // The control lines and the text line end. A file without them (any file written before
    // they existed) reads as both lines raised and no line end, as the port always behaved.
    checkDTR->setChecked(ini.ReadInteger("LINES", "DTR", 1) != 0);
    chectRTS->setChecked(ini.ReadInteger("LINES", "RTS", 1) != 0);
    ReopenWhenBack1->setChecked(ini.ReadInteger("LINES", "ReopenWhenBack", 0) != 0);
    const int32_t lineEnd = ini.ReadInteger("LINES", "TextLineEnd", int32_t(LineEnd::None));
    SetTextLineEnd(lineEnd >= int32_t(LineEnd::None) && lineEnd <= int32_t(LineEnd::CrLf)
                       ? LineEnd(lineEnd)
                       : LineEnd::None);
    // The ECC box's check; a file without it, or with a number the program does not know,
    // reads as the XOR byte the box always added.
    SetCheckKind(CheckKindFromNumber(ini.ReadInteger("LINES", "CheckKind", 0)));

    // The views and the command field, as they were left; a file without them reads as the
    // window starts: hex both ways, capitals only.
    checkAsc->setChecked(ini.ReadInteger(kModesSection, "ReceiveAsText", 0) != 0);
    menuAnsiColours->setChecked(ini.ReadInteger(kModesSection, "ShowAnsiColours", 0) != 0);
    menuHexWithText->setChecked(ini.ReadInteger(kModesSection, "HexWithText", 0) != 0);
    menuLineEndsOnly->setChecked(ini.ReadInteger(kModesSection, "LineEndsOnly", 0) != 0);
    menuRowsAtPause->setChecked(ini.ReadInteger(kModesSection, "HexRowsAtPause", 0) != 0);
    menuShowSent->setChecked(ini.ReadInteger(kModesSection, "ShowSent", 0) != 0);
    menuTerminalView->setChecked(ini.ReadInteger(kModesSection, "TerminalView", 0) != 0);
    checkSasc->setChecked(ini.ReadInteger(kModesSection, "SendAsText", 0) != 0);
    checkEcc->setChecked(ini.ReadInteger(kModesSection, "SendCheck", 0) != 0);
    edtCmd->SetCapitalsOnly(ini.ReadInteger(kModesSection, "CapitalsOnly", 1) != 0);

    // The pane's font size; one outside the range is brought into it.
    mem->SetFontPixelSize(ini.ReadInteger(kWindowSection, "PaneFontSize", kPaneFontSize));
    // The window's inside as it was left; never smaller than the default.
    RestoreClientSize(QSize(ini.ReadInteger(kWindowSection, "Width", kDefaultClientSize.width()),
                            ini.ReadInteger(kWindowSection, "Height", kDefaultClientSize.height())),
                      ini.ReadInteger(kWindowSection, "Maximized", 0) != 0);
    return count;
}

ConfigurationWrites TfrmMain::CollectConfiguration() const {
    ConfigurationWrites ini;
    ini.Integer("SYSTEM", "Language", languageCode);
    ini.Integer("SYSTEM", "SerialPort", cboComN->currentIndex() + 1);
    ini.Integer("SYSTEM", "BaudRate", ParseWholeNumber(cboRate->currentText(), 9600));
    ini.Integer("SYSTEM", "Length", ParseWholeNumber(cboN->currentText(), 8));
    ini.Integer("SYSTEM", "Stopbits", ParseWholeNumber(cboStop->currentText(), 1));
    ini.Integer("SYSTEM", "Even", cboEven->currentIndex());

    ini.Text("AVR", "MCU", cboAvr->currentText());
    ini.Text("AVR", "MCU_IAP_bps", cboAvrinbps->currentText());
    ini.Integer("AVR", "ComPort", cboAvrcom->currentIndex());
    ini.Text("AVR", "ComBps", cboAvrbps->currentText());
    ini.Text("AVR", "ComBits", cboAvrbits->currentText());
    ini.Text("AVR", "ComStop", cboAvrstop->currentText());
    ini.Integer("AVR", "ComEven", cboAvreven->currentIndex());
    ini.Integer("AVR", "ComAutoReload", checkAvr->isChecked() ? 1 : 0);
    ini.Text("AVR", "AvrCommand", edtAvrcmd->text());

    ini.TextUnlessEmpty(kRecordSection, "LogFolder", logFolder);
    ini.IntegerUnlessDefault(kRecordSection, "ArrivalTimes", menuArrivalTimes->isChecked() ? 1 : 0,
                             0);

    const int32_t count = lstvCmd->topLevelItemCount();
    ini.Integer("LIST", "count", count);
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray section = entrySection(i);
        const QTreeWidgetItem* item = lstvCmd->topLevelItem(i);
        ini.Text(section, "prj", item->text(0));
        ini.Text(section, "cmd", item->text(1));
        ini.Text(section, "txt", item->text(2));
        ini.IntegerUnlessDefault(section, "text", item->data(1, kEntryIsText).toBool() ? 1 : 0, 0);
        if (const QVariant check = item->data(1, kEntryCheck); check.isValid())
            ini.Integer(section, "check", check.toBool() ? 1 : 0);
        if (const QVariant end = item->data(1, kEntryLineEnd); end.isValid())
            ini.Integer(section, "end", end.toInt());
    }

    // After the others, so that the new section comes last. A value at its default is only
    // written where the file holds the key already: a file from before these keys comes back
    // as it was.
    ini.IntegerUnlessDefault("LINES", "DTR", checkDTR->isChecked() ? 1 : 0, 1);
    ini.IntegerUnlessDefault("LINES", "RTS", chectRTS->isChecked() ? 1 : 0, 1);
    ini.IntegerUnlessDefault("LINES", "TextLineEnd", int32_t(textLineEnd), int32_t(LineEnd::None));
    ini.IntegerUnlessDefault("LINES", "ReopenWhenBack", ReopenWhenBack1->isChecked() ? 1 : 0, 0);
    ini.IntegerUnlessDefault("LINES", "CheckKind", int32_t(checkKind), int32_t(CheckKind::Xor));
    ini.IntegerUnlessDefault(kModesSection, "ReceiveAsText", checkAsc->isChecked() ? 1 : 0, 0);
    ini.IntegerUnlessDefault(kModesSection, "ShowAnsiColours", menuAnsiColours->isChecked() ? 1 : 0,
                             0);
    ini.IntegerUnlessDefault(kModesSection, "HexWithText", menuHexWithText->isChecked() ? 1 : 0, 0);
    ini.IntegerUnlessDefault(kModesSection, "LineEndsOnly", menuLineEndsOnly->isChecked() ? 1 : 0,
                             0);
    ini.IntegerUnlessDefault(kModesSection, "HexRowsAtPause", menuRowsAtPause->isChecked() ? 1 : 0,
                             0);
    ini.IntegerUnlessDefault(kModesSection, "ShowSent", menuShowSent->isChecked() ? 1 : 0, 0);
    ini.IntegerUnlessDefault(kModesSection, "TerminalView", menuTerminalView->isChecked() ? 1 : 0,
                             0);
    ini.IntegerUnlessDefault(kModesSection, "SendAsText", checkSasc->isChecked() ? 1 : 0, 0);
    ini.IntegerUnlessDefault(kModesSection, "SendCheck", checkEcc->isChecked() ? 1 : 0, 0);
    ini.IntegerUnlessDefault(kModesSection, "CapitalsOnly", edtCmd->CapitalsOnly() ? 1 : 0, 1);
    const QSize client = ClientSizeToKeep();
    ini.IntegerUnlessDefault(kWindowSection, "Width", client.width(), kDefaultClientSize.width());
    ini.IntegerUnlessDefault(kWindowSection, "Height", client.height(),
                             kDefaultClientSize.height());
    ini.IntegerUnlessDefault(kWindowSection, "Maximized", isMaximized() ? 1 : 0, 0);
    ini.IntegerUnlessDefault(kWindowSection, "PaneFontSize", mem->FontPixelSize(), kPaneFontSize);
    const QStringList& sent = commandHistory.Commands();
    ini.IntegerUnlessDefault(kHistorySection, "count", int32_t(sent.size()), 0);
    for (qsizetype i = 0; i < sent.size(); ++i)
        ini.Text(kHistorySection, historyKey(int32_t(i)), sent[i]);
    return ini;
}

void TfrmMain::WriteConfiguration() {
    if (configurationUnreadable)
        return; // said at start-up
    saveLater.stop();
    // Written at the close, once the window's session has ended: a box of the window would
    // never be seen. A write of the running window still on its way is waited for, and one that
    // comes later never replaces this newer one.
    QString failure;
    if (!configurationStore->StoreNewest(CollectConfiguration(), ++configurationGeneration,
                                         StartingConfiguration(settingsFolder, exeFolder),
                                         ConfigurationPath(), settingsFolder, failure))
        ModalBoxes::ShowAtExit(QStringLiteral("Unable to write to %1").arg(ConfigurationPath()));
}
