// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Pellum.cfg into the controls at start-up and writing them back at exit.
#include "Main.h"

#include "ComboText.h"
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

// A text the user left as it was keeps the bytes it was read from: decoding and encoding
// again could change them (a byte the charset cannot decode, say).
void writeText(IniFile& ini, const QByteArray& charset, const QByteArray& section, const char* key,
               const QString& value) {
    if (const auto old = ini.Find(section, key);
        old && LocaleCodec::ToQString(*old, charset) == value)
        return;
    ini.WriteString(section, key, LocaleCodec::FromQString(value, charset));
}

// Keys a Windows copy of the program does not know go into a section of their own, and only
// when they differ from what a file without them means: such a file stays as it was.
constexpr char kRecordSection[] = "RECORD";
constexpr char kModesSection[] = "MODES";
constexpr char kWindowSection[] = "WINDOW";
void writeUnlessDefault(IniFile& ini, const QByteArray& section, const char* key, int32_t value,
                        int32_t fallback) {
    if (value != fallback || ini.Find(section, key))
        ini.WriteInteger(section, key, value);
}

// An index outside the list leaves the box with no entry selected.
void selectIndex(QComboBox* box, int64_t index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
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

void TfrmMain::WriteConfiguration() {
    // Unknown sections and keys of the starting file go along into the user's own.
    if (configurationUnreadable)
        return; // said at start-up
    IniFile ini(StartingConfiguration(settingsFolder, exeFolder));
    if (!ini.ReadProblem().isEmpty()) {
        // It could be read at start-up: writing now would lose what the program does not know.
        ModalBoxes::ShowException(QStringLiteral("Unable to write to %1").arg(ConfigurationPath()));
        return;
    }
    const QByteArray charset = charsetOf(ini);
    ini.MoveTo(ConfigurationPath());
    QDir().mkpath(settingsFolder); // an installed copy's folder is made when first needed

    ini.WriteInteger("SYSTEM", "Language", languageCode);
    ini.WriteInteger("SYSTEM", "SerialPort", cboComN->currentIndex() + 1);
    ini.WriteInteger("SYSTEM", "BaudRate", ParseWholeNumber(cboRate->currentText(), 9600));
    ini.WriteInteger("SYSTEM", "Length", ParseWholeNumber(cboN->currentText(), 8));
    ini.WriteInteger("SYSTEM", "Stopbits", ParseWholeNumber(cboStop->currentText(), 1));
    ini.WriteInteger("SYSTEM", "Even", cboEven->currentIndex());

    writeText(ini, charset, "AVR", "MCU", cboAvr->currentText());
    writeText(ini, charset, "AVR", "MCU_IAP_bps", cboAvrinbps->currentText());
    ini.WriteInteger("AVR", "ComPort", cboAvrcom->currentIndex());
    writeText(ini, charset, "AVR", "ComBps", cboAvrbps->currentText());
    writeText(ini, charset, "AVR", "ComBits", cboAvrbits->currentText());
    writeText(ini, charset, "AVR", "ComStop", cboAvrstop->currentText());
    ini.WriteInteger("AVR", "ComEven", cboAvreven->currentIndex());
    ini.WriteInteger("AVR", "ComAutoReload", checkAvr->isChecked() ? 1 : 0);
    writeText(ini, charset, "AVR", "AvrCommand", edtAvrcmd->text());

    if (!logFolder.isEmpty() || ini.Find(kRecordSection, "LogFolder"))
        writeText(ini, charset, kRecordSection, "LogFolder", logFolder);
    writeUnlessDefault(ini, kRecordSection, "ArrivalTimes", menuArrivalTimes->isChecked() ? 1 : 0,
                       0);

    const int32_t count = lstvCmd->topLevelItemCount();
    ini.WriteInteger("LIST", "count", count);
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray section = entrySection(i);
        const QTreeWidgetItem* item = lstvCmd->topLevelItem(i);
        writeText(ini, charset, section, "prj", item->text(0));
        writeText(ini, charset, section, "cmd", item->text(1));
        writeText(ini, charset, section, "txt", item->text(2));
        writeUnlessDefault(ini, section, "text", item->data(1, kEntryIsText).toBool() ? 1 : 0, 0);
        if (const QVariant check = item->data(1, kEntryCheck); check.isValid())
            ini.WriteInteger(section, "check", check.toBool() ? 1 : 0);
        if (const QVariant end = item->data(1, kEntryLineEnd); end.isValid())
            ini.WriteInteger(section, "end", end.toInt());
    }

    // After the others, so that the new section comes last. A value at its default is only
    // written where the file holds the key already: a file from before these keys comes back
    // as it was.
    writeUnlessDefault(ini, "LINES", "DTR", checkDTR->isChecked() ? 1 : 0, 1);
    writeUnlessDefault(ini, "LINES", "RTS", chectRTS->isChecked() ? 1 : 0, 1);
    writeUnlessDefault(ini, "LINES", "TextLineEnd", int32_t(textLineEnd), int32_t(LineEnd::None));
    writeUnlessDefault(ini, "LINES", "ReopenWhenBack", ReopenWhenBack1->isChecked() ? 1 : 0, 0);
    writeUnlessDefault(ini, "LINES", "CheckKind", int32_t(checkKind), int32_t(CheckKind::Xor));
    writeUnlessDefault(ini, kModesSection, "ReceiveAsText", checkAsc->isChecked() ? 1 : 0, 0);
    writeUnlessDefault(ini, kModesSection, "ShowAnsiColours", menuAnsiColours->isChecked() ? 1 : 0,
                       0);
    writeUnlessDefault(ini, kModesSection, "HexWithText", menuHexWithText->isChecked() ? 1 : 0, 0);
    writeUnlessDefault(ini, kModesSection, "SendAsText", checkSasc->isChecked() ? 1 : 0, 0);
    writeUnlessDefault(ini, kModesSection, "SendCheck", checkEcc->isChecked() ? 1 : 0, 0);
    writeUnlessDefault(ini, kModesSection, "CapitalsOnly", edtCmd->CapitalsOnly() ? 1 : 0, 1);
    const QSize client = ClientSizeToKeep();
    writeUnlessDefault(ini, kWindowSection, "Width", client.width(), kDefaultClientSize.width());
    writeUnlessDefault(ini, kWindowSection, "Height", client.height(), kDefaultClientSize.height());
    writeUnlessDefault(ini, kWindowSection, "Maximized", isMaximized() ? 1 : 0, 0);
    writeUnlessDefault(ini, kWindowSection, "PaneFontSize", mem->FontPixelSize(), kPaneFontSize);

    // Written at the close, once the window's loop has ended: a box of the loop would never
    // be seen.
    if (!ini.UpdateFile())
        ModalBoxes::ShowAtExit(QStringLiteral("Unable to write to %1").arg(ini.Path()));
}
