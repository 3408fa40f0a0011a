// SPDX-License-Identifier: GPL-3.0-or-later
// Pellum.cfg through the real window: the first-start file, restoring, damaged files, failures.
#include "BoxRecorder.h"
#include "ComboText.h"
#include "IniFile.h"
#include "LocaleCodec.h"
#include "ModalBoxes.h"
#include "SettingsFolder.h"
#include "TestWindow.h"
#include "UpperCaseLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Seeds a settings file in a test folder, opens the main window on it, works the widgets, closes
// the window so that it writes, then compares the bytes on disk or the widgets of a second window.
// TestWindow carries this cycle: its constructor opens a window, destroy() closes it, configText()
// reads the file and start() opens another window on the same folder. A slot ending in _data
// supplies the rows for the slot of the same name. The write hook, the charset, XDG_CONFIG_HOME
// and the settings folder option are shared by the whole process, so a test that sets one puts it
// back before the next runs.
class TestConfiguration : public QObject {
    Q_OBJECT
  private slots:
    void firstStartWritesTheWholeFile();
    void everyControlSurvivesARestart();
    void languageAtStart_data();
    void languageAtStart();
    void portIndexes_data();
    void portIndexes();
    void entryCounts_data();
    void entryCounts();
    void hugeCountIsCapped();
    void shrunkenListLeavesStaleSections();
    void firstEntryIsLoaded();
    void longCommandComesBackWhole();
    void awkwardTextsComeBackUnchanged();
    void failedWriteKeepsTheOldFile();
    void installedCopyKeepsSettingsInTheUsersFolder();
    void fullDiskKeepsTheOldFile();
    void filesFromWindowsComeBackAsTheyWere_data();
    void filesFromWindowsComeBackAsTheyWere();
    void unreadableFileIsNeverOverwritten_data();
    void unreadableFileIsNeverOverwritten();
    void linesAndLineEnd_data();
    void linesAndLineEnd();
    void checkKindAndPaneFont_data();
    void checkKindAndPaneFont();
    void sendModesAreKeptWithTheWindowAndEachEntry();
    void changesReachTheDiskBeforeTheClose();
    void settingsFolderOption();
};

namespace {
// The file the program writes at a first start, with one command entry: a file the program
// writes back byte for byte when nothing changed.
QByteArray wholeFile(const QByteArray& project, const QByteArray& comment) {
    // Tests compare complete files with this text, so the order and spelling of the keys must
    // match what the window writes. Both arguments go in as raw bytes, which lets a caller put GBK
    // text into an otherwise ASCII file. count=1 belongs to the single [cmd0] section and must
    // change with it.
    return "[SYSTEM]\nLanguage=1\nSerialPort=1\nBaudRate=9600\nLength=8\nStopbits=1\nEven=0\n"
           "[AVR]\nMCU=Atmega1280\nMCU_IAP_bps=57600\nComPort=0\nComBps=9600\nComBits=8\n"
           "ComStop=1\nComEven=1\nComAutoReload=1\nAvrCommand=59 48 01 FE 02 00 FF FF\n"
           "[LIST]\ncount=1\n[cmd0]\nprj=" +
           project + "\ncmd=01 02\ntxt=" + comment + "\n";
}

// Flattens each row to its three columns joined by bars, so a whole list compares in one step:
// "a|01|x" is a filled entry and "||" an entry with three empty texts. A bar inside a text is not
// escaped.
QStringList entries(WindowUnderTest& w) {
    QStringList out;
    for (int i = 0; i < w.lstvCmd->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.lstvCmd->topLevelItem(i);
        out << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
    }
    return out;
}
} // namespace

void TestConfiguration::firstStartWritesTheWholeFile() {
    TestWindow w;
    // Both port boxes show Com1, yet the file below holds SerialPort=1 and ComPort=0: the first
    // key counts ports from one, the second is the zero-based index in the box. The parity keys
    // are indexes too, so ComEven=1 is Odd.
    QCOMPARE(w->cboComN->currentText(), QString("Com1"));
    QCOMPARE(w->cboAvrcom->currentText(), QString("Com1"));
    QCOMPARE(w->cboAvreven->currentText(), QString("Odd"));
    QVERIFY(w->checkAvr->isChecked());
    w.destroy();
    // An exact comparison also proves what is absent: sections such as [LINES], [MODES] and
    // [WINDOW] do not appear while their settings still have their starting values.
    QCOMPARE(w.configText(), QByteArray("[SYSTEM]\n"
                                        "Language=1\n"
                                        "SerialPort=1\n"
                                        "BaudRate=9600\n"
                                        "Length=8\n"
                                        "Stopbits=1\n"
                                        "Even=0\n"
                                        "[AVR]\n"
                                        "MCU=Atmega1280\n"
                                        "MCU_IAP_bps=57600\n"
                                        "ComPort=0\n"
                                        "ComBps=9600\n"
                                        "ComBits=8\n"
                                        "ComStop=1\n"
                                        "ComEven=1\n"
                                        "ComAutoReload=1\n"
                                        "AvrCommand=59 48 01 FE 02 00 FF FF\n"
                                        "[LIST]\n"
                                        "count=0\n"));
}

void TestConfiguration::everyControlSurvivesARestart() {
    TestWindow w;
    w->menuEnglish->trigger();
    // Index 11 is Com12 and is stored as SerialPort=12. The AVR box further down gets index 255,
    // Com256, which is stored as the index itself.
    w->cboComN->setCurrentIndex(11);
    SetComboText(w->cboRate, "31250");
    SetComboText(w->cboN, "7");
    // The same 1.5 goes into both stop bit boxes because their keys are stored differently: this
    // one comes back as 1, the AVR one as 1.5.
    SetComboText(w->cboStop, "1.5");
    w->cboEven->setCurrentIndex(4);
    SetComboText(w->cboAvr, "Atmega128");
    SetComboText(w->cboAvrinbps, "115200");
    w->cboAvrcom->setCurrentIndex(255);
    SetComboText(w->cboAvrbps, "4800");
    SetComboText(w->cboAvrbits, "6");
    SetComboText(w->cboAvrstop, "1.5");
    w->cboAvreven->setCurrentIndex(3);
    w->checkAvr->setChecked(false);
    w->edtAvrcmd->setText("01 02 中");
    // One name is Chinese and one plain ASCII, and both entries carry a Chinese comment, so the
    // restart also checks the encoding and the order of the entries.
    for (const char* name : {"电机", "b"}) {
        w->edtPrj->setText(name);
        w->edtCmd->setText("01 FE");
        w->edtTxt->setText("说明 x");
        w->btnAdd->click();
    }
    w.destroy();
    // The second window has nothing but the file to go by, so every value checked from here on has
    // been written and read back.
    w.start();
    QCOMPARE(w->English(), true);
    QCOMPARE(w->btnAdd->text(), QString("Append"));
    QCOMPARE(w->cboComN->currentText(), QString("Com12"));
    QCOMPARE(w->cboRate->currentText(), QString("31250"));
    QCOMPARE(w->cboN->currentText(), QString("7"));
    QCOMPARE(w->cboStop->currentText(), QString("1")); // stored as a whole number
    QCOMPARE(w->cboStop->currentIndex(), 0);
    QCOMPARE(w->cboEven->currentText(), QString("Space"));
    QCOMPARE(w->cboAvr->currentText(), QString("Atmega128"));
    QCOMPARE(w->cboAvrinbps->currentText(), QString("115200"));
    QCOMPARE(w->cboAvrcom->currentText(), QString("Com256"));
    QCOMPARE(w->cboAvrbps->currentText(), QString("4800"));
    QCOMPARE(w->cboAvrbits->currentText(), QString("6"));
    QCOMPARE(w->cboAvrstop->currentText(), QString("1.5")); // stored as text
    QCOMPARE(w->cboAvrstop->currentIndex(), 1);
    QCOMPARE(w->cboAvreven->currentText(), QString("Mark"));
    QVERIFY(!w->checkAvr->isChecked());
    QCOMPARE(w->edtAvrcmd->text(), QString("01 02 中"));
    QCOMPARE(entries(*w), (QStringList{"电机|01 FE|说明 x", "b|01 FE|说明 x"}));
}

void TestConfiguration::sendModesAreKeptWithTheWindowAndEachEntry() {
    // A Modbus request keeps its CRC, a text command its line end; an entry from before
    // these were kept leaves the boxes as they are.
    TestWindow w("[LIST]\ncount=1\n[cmd0]\nprj=old\ncmd=01\ntxt=\n");
    // The first added entry is sent as hex with the check on. The second, further down, is sent as
    // text with the check off and line end 3, so the two differ in each mode that an entry can
    // keep.
    w->checkEcc->setChecked(true);
    w->checkSasc->setChecked(false);
    w->edtCmd->setText("01 03 00 00 00 01");
    w->btnAdd->click();
    w->checkEcc->setChecked(false);
    w->checkSasc->setChecked(true);
    w->LineEnd1[3]->trigger();
    w->edtCmd->setText("HELP");
    w->btnAdd->click();
    // The window closes with the check on and line end 2, a pair that neither added entry has.
    // After the restart this tells the window's own modes from those of an entry.
    w->checkEcc->setChecked(true); // as the window is left
    w->LineEnd1[2]->trigger();
    w.destroy();
    const QByteArray written = w.configText();
    // The bracket after the empty txt line is the start of the next section, which proves that no
    // mode keys were added to the old entry.
    QVERIFY(written.contains("[cmd0]\nprj=old\ncmd=01\ntxt=\n[")); // nothing new for it
    // check=1 follows txt directly, where the text entry has text=1 in between: a hex entry is
    // written without that key.
    QVERIFY(written.contains("cmd=01 03 00 00 00 01\ntxt=\ncheck=1\n"));
    QVERIFY(written.contains("cmd=HELP\ntxt=\ntext=1\ncheck=0\nend=3\n"));
    QVERIFY(written.contains("SendCheck=1\n"));
    w.start();
    QVERIFY(w->checkEcc->isChecked());
    QCOMPARE(w->LineEndChosen(), 2);
    // DoubleClickEntry takes no index, so the wanted row is made the current one first, as a real
    // double click would do.
    auto pickEntry = [&](int index) {
        w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(index));
        w->DoubleClickEntry();
    };
    // The order of the picks matters because the modes carry over. The window starts with the
    // check on and line end 2; entry 2 turns the check off and sets line end 3; entry 1 turns it
    // on and leaves 3; entry 0 has no modes and leaves both. Starting with entry 1 would leave
    // line end 2 and break the later checks.
    pickEntry(2);
    QVERIFY(!w->checkEcc->isChecked());
    QVERIFY(w->checkSasc->isChecked());
    QCOMPARE(w->LineEndChosen(), 3);
    pickEntry(1);
    QVERIFY(w->checkEcc->isChecked());
    QVERIFY(!w->checkSasc->isChecked());
    QCOMPARE(w->LineEndChosen(), 3); // a hex entry has none of its own
    pickEntry(0);
    QVERIFY(w->checkEcc->isChecked());
    QCOMPARE(w->LineEndChosen(), 3);
    // A first entry with a check of its own fills the fields at start, and leaves the boxes as
    // the window kept them.
    TestWindow first("[LIST]\ncount=1\n[cmd0]\nprj=p\ncmd=HI\ntxt=\ntext=1\ncheck=0\nend=1\n"
                     "[LINES]\nTextLineEnd=3\n[MODES]\nSendCheck=1\n");
    QCOMPARE(first->edtCmd->text(), QString("HI"));
    QVERIFY(first->checkEcc->isChecked());
    QCOMPARE(first->LineEndChosen(), 3);
}

void TestConfiguration::changesReachTheDiskBeforeTheClose() {
    // A crash or `kill -9` loses at most the last second: each change is written about a
    // second after it, whole, while the window goes on; nothing unchanged is written.
    const QByteArray old = "[SYSTEM]\r\nLanguage=2\r\n; from Windows\r\n";
    TestWindow w(old);
    // Waits past the save delay with nothing changed. The file lacks most keys, so a save
    // triggered by the mere loading would fill them in and show up here.
    QTest::qWait(TfrmMain::kSaveDelayMs + 500);
    QCOMPARE(w.configText(), old);
    SetComboText(w->cboRate, "57600");
    w->edtPrj->setText("p");
    w->edtCmd->setText("01 02");
    w->btnAdd->click();
    // The save runs from the event loop, which the polling macro keeps turning. The entry was
    // added before the delay ran out, so the write that brings the new rate must already hold the
    // entry too, and the next line checks it without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(w.configText().contains("BaudRate=57600\r\n"), 5000);
    QVERIFY(w.configText().contains("cmd=01 02"));
    // The new keys go in after the existing lines of the section, and they take over the CR LF
    // ends that the file already uses.
    QVERIFY(w.configText().startsWith("[SYSTEM]\r\nLanguage=2\r\n; from Windows\r\n"));
    // A disk that fills up says so once, keeps the file, and the next change tries again.
    BoxRecorder boxes;
    // Stands in for the system's write and fails as a full disk does: it returns -1 with errno
    // set. The message is built from that errno, so the expected text below uses strerror of the
    // same code.
    IniFile::SetWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    // Read before the change, so that the comparison after the failed save has the last good
    // contents to go by.
    const QByteArray kept = w.configText();
    w->checkEcc->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 5000);
    // While the window runs, the box gives the reason after the path. At the close the text ends
    // with the path, as the failure tests further down expect.
    QCOMPARE(boxes.boxes[0].text,
             QString("Unable to write to %1: %2")
                 .arg(w.folder.config(), QString::fromLocal8Bit(strerror(ENOSPC))));
    QCOMPARE(w.configText(), kept);
    IniFile::SetWriteForTesting({});
    w->checkDTR->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(w.configText().contains("SendCheck=1\r\n"), 5000);
    QVERIFY(w.configText().contains("DTR=0\r\n"));
    QCOMPARE(boxes.boxes.size(), 1);
    w.destroy(); // the close writes as always
    QVERIFY(w.configText().contains("SendCheck=1\r\n"));
}

void TestConfiguration::languageAtStart_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("2 is English") << QByteArray("2") << "Append" << QByteArray("Language=2");
    QTest::newRow("1 is Chinese") << QByteArray("1") << "追加" << QByteArray("Language=1");
    // Only 2 selects English. Any other value here, numeric or not, shows Chinese and is replaced
    // by 1 at the close, so a bad value lasts for one run at most.
    QTest::newRow("0") << QByteArray("0") << "追加" << QByteArray("Language=1");
    QTest::newRow("3") << QByteArray("3") << "追加" << QByteArray("Language=1");
    QTest::newRow("-1") << QByteArray("-1") << "追加" << QByteArray("Language=1");
    QTest::newRow("garbage") << QByteArray("two") << "追加" << QByteArray("Language=1");
}

void TestConfiguration::languageAtStart() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, caption);
    QFETCH(QByteArray, written);
    TestWindow w("[SYSTEM]\nLanguage=" + stored + "\n");
    QCOMPARE(w->btnAdd->text(), caption);
    w.destroy();
    // The line end is part of the search, so that Language=1 cannot match the start of a longer
    // number.
    QVERIFY(w.configText().contains(written + "\n"));
}

void TestConfiguration::portIndexes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("comN");
    QTest::addColumn<QString>("even");
    QTest::addColumn<QByteArray>("written");
    // The highest port in the list. The key counts from one, so 256 selects index 255.
    QTest::newRow("Com256") << QByteArray("[SYSTEM]\nSerialPort=256\n") << "Com256"
                            << "None" << QByteArray("SerialPort=256\n");
    // Zero means no port: the box has no current item and shows an empty text. Its index is then
    // -1, and adding one on writing gives 0 again.
    QTest::newRow("port 0") << QByteArray("[SYSTEM]\nSerialPort=0\n") << ""
                            << "None" << QByteArray("SerialPort=0\n");
    // Turning the key into an index takes one off, and one less than this value does not fit in an
    // int. The row demands the same result as for port 0.
    QTest::newRow("port at the smallest integer")
        << QByteArray("[SYSTEM]\nSerialPort=-2147483648\n") << ""
        << "None" << QByteArray("SerialPort=0\n");
    QTest::newRow("port 257") << QByteArray("[SYSTEM]\nSerialPort=257\n") << ""
                              << "None" << QByteArray("SerialPort=0\n");
    // Parity is stored as the index itself, so an index past the end of the list leaves the box
    // empty and is written as -1, where the port key would become 0.
    QTest::newRow("parity 9") << QByteArray("[SYSTEM]\nEven=9\n") << "Com1"
                              << "" << QByteArray("Even=-1\n");
    // The two text columns describe the upper serial boxes, which keep their defaults in the AVR
    // rows. The AVR boxes are checked through the written key alone.
    QTest::newRow("AVR parity -1") << QByteArray("[AVR]\nComEven=-1\n") << "Com1"
                                   << "None" << QByteArray("ComEven=-1\n");
    QTest::newRow("AVR port 300") << QByteArray("[AVR]\nComPort=300\n") << "Com1"
                                  << "None" << QByteArray("ComPort=-1\n");
}

void TestConfiguration::portIndexes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, comN);
    QFETCH(QString, even);
    QFETCH(QByteArray, written);
    TestWindow w(file);
    QCOMPARE(w->cboComN->currentText(), comN);
    QCOMPARE(w->cboEven->currentText(), even);
    w.destroy();
    QVERIFY2(w.configText().contains(written), w.configText().constData());
}

void TestConfiguration::entryCounts_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("written");
    // The count decides how many entries there are, not the sections present. The two without a
    // section appear empty, and the close gives them sections with empty values.
    QTest::newRow("count 3, only cmd0")
        << QByteArray("[LIST]\ncount=3\n[cmd0]\nprj=a\ncmd=01\ntxt=x\n")
        << QStringList{"a|01|x", "||", "||"}
        << QByteArray("[cmd1]\nprj=\ncmd=\ntxt=\n[cmd2]\nprj=\ncmd=\ntxt=\n");
    // A count that is negative or no number gives an empty list even though [cmd0] exists, and the
    // close writes count=0.
    QTest::newRow("negative count") << QByteArray("[LIST]\ncount=-4\n[cmd0]\nprj=a\n")
                                    << QStringList{} << QByteArray("count=0\n");
    QTest::newRow("garbage count") << QByteArray("[LIST]\ncount=x\n[cmd0]\nprj=a\n")
                                   << QStringList{} << QByteArray("count=0\n");
}

void TestConfiguration::entryCounts() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, written);
    TestWindow w(file);
    QCOMPARE(entries(*w), shown);
    w.destroy();
    QVERIFY2(w.configText().contains(written), w.configText().constData());
}

void TestConfiguration::hugeCountIsCapped() {
    TestWindow w("[LIST]\ncount=2147483647\n[cmd0]\nprj=a\n");
    // The list stops at 100000 entries. Without a limit this count would ask for over two billion
    // rows. The entry that does exist is still read.
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 100000);
    QCOMPARE(w->lstvCmd->topLevelItem(0)->text(0), QString("a"));
}

void TestConfiguration::shrunkenListLeavesStaleSections() {
    QByteArray file = "[LIST]\ncount=5\n";
    // Replaces each %1 by the index, so the entries run from p0 with command 00 to p4 with command
    // 04.
    for (int i = 0; i < 5; ++i)
        file +=
            QByteArray("[cmd%1]\nprj=p%1\ncmd=0%1\ntxt=\n").replace("%1", QByteArray::number(i));
    TestWindow w(file + "[Mine]\nkeep=me\n");
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 5);
    // Deleting row 2 moves the later rows up, so three rounds at the same index remove p2, p3 and
    // p4 and leave p0 and p1.
    for (int i = 0; i < 3; ++i) {
        w->lstvCmd->setCurrentItem(w->lstvCmd->topLevelItem(2));
        w->btnDel->click();
    }
    w.destroy();
    const QByteArray text = w.configText();
    QVERIFY(text.contains("count=2\n"));
    // Lowering the count does not remove the sections beyond it: [cmd4] stays in the file. The
    // restart below shows that the count keeps such leftovers out of the list.
    QVERIFY(text.contains("[cmd4]\nprj=p4\n"));
    QVERIFY(text.contains("[Mine]\nkeep=me\n"));
    w.start();
    QCOMPARE(entries(*w), (QStringList{"p0|00|", "p1|01|"}));
}

void TestConfiguration::firstEntryIsLoaded() {
    TestWindow w("[LIST]\ncount=2\n[cmd0]\nprj=first\ncmd=aa bb\ntxt=note\n[cmd1]\nprj=second\n");
    QCOMPARE(w->edtPrj->text(), QString("first"));
    // The file has lower case here; the command field shows it in upper case.
    QCOMPARE(w->edtCmd->text(), QString("AA BB"));
    QCOMPARE(w->edtTxt->text(), QString("note"));
    QVERIFY(w->lstvCmd->topLevelItem(0)->isSelected());
    QVERIFY(w->btnReplace->isEnabled());
}

void TestConfiguration::longCommandComesBackWhole() {
    TestWindow w;
    QString command;
    // Three characters a round give 4500 in all, far longer than a usual line of an INI file. The
    // entry is expected without the blank that ends the last round.
    for (int i = 0; i < 1500; ++i)
        command += "A5 ";
    w->edtPrj->setText("long");
    w->edtCmd->setText(command);
    w->btnAdd->click();
    w.destroy();
    w.start();
    QCOMPARE(w->lstvCmd->topLevelItem(0)->text(1), command.trimmed());
}

void TestConfiguration::awkwardTextsComeBackUnchanged() {
    // Texts that an INI reader could easily alter: quotes that might be stripped, blanks at either
    // end that might be trimmed, and a leading equals sign, semicolon or bracket that has a
    // meaning in the format. The last one joins great length with a trailing blank.
    const QStringList texts{"\"AT\"", "'x'", " lead", "trail\t",
                            "  ",     "=a",  ";b",    "[c]",
                            " 命令 ", "\"",  "\"\"",  QString(4500, QChar('q')) + ' '};
    TestWindow w;
    // The rows go straight into the list, because the command field would turn 'x' into upper case
    // before it was ever saved. The list owns the new items.
    for (const QString& text : texts)
        w->lstvCmd->addTopLevelItem(new QTreeWidgetItem(QStringList{text, text, text}));
    w->edtAvrcmd->setText(texts[0]);
    SetComboText(w->cboAvr, texts[2]);
    w.destroy();
    w.start();
    QStringList expected;
    for (const QString& text : texts)
        expected << text + "|" + text + "|" + text;
    QCOMPARE(entries(*w), expected);
    QCOMPARE(w->edtAvrcmd->text(), texts[0]);
    QCOMPARE(w->cboAvr->currentText(), texts[2]);
}

void TestConfiguration::failedWriteKeepsTheOldFile() {
    const QByteArray old = "[SYSTEM]\nLanguage=2\n";
    TestWindow w(old);
    // Only the file loses its write permission, not its folder, so a new file could still be
    // renamed over it. The test demands that the file's own permissions are respected and the save
    // refused.
    QFile::setPermissions(w.folder.config(), QFile::ReadOwner | QFile::ReadGroup);
    // The window's loop has ended: the box waits in a loop of its own for its answer (here
    // the recorder's, 50 ms on), and the program ends with status 1.
    BoxRecorder boxes(50);
    w.destroy(); // shutdown goes on after the error box
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, "Unable to write to " + w.folder.config());
    // The box must be gone once the window is destroyed; one that was still visible would be
    // waiting for an answer after the shutdown.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox*>(top) || !top->isVisible());
    QCOMPARE(ModalBoxes::ExitStatus(), 1);
    QCOMPARE(w.configText(), old);
}

void TestConfiguration::installedCopyKeepsSettingsInTheUsersFolder() {
    if (geteuid() == 0)
        QSKIP("root writes into any folder: the unprivileged run checks this");
    // The executable's folder holds a starting file but cannot be written, as /usr/bin.
    TestFolder exe;
    QTemporaryDir config;
    const QByteArray starting = "[SYSTEM]\nBaudRate=57600\n[Mine]\nkeep=me\n";
    {
        // The block closes the file before the window reads it, so that the text is on disk by
        // then.
        QFile file(exe.config());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(starting);
    }
    // The execute bit is needed to reach the file inside the folder; the missing write bit stops
    // new files from being made there.
    QVERIFY(QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Must be set before the window is made, since the window looks for its settings folder while
    // it starts.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString userFile = config.path() + "/tarvex/Pellum.cfg";
    BoxRecorder boxes;
    {
        TfrmMain window(WindowOptions{exe.path(), false});
        const WindowUnderTest w(window);
        QCOMPARE(w.cboRate->currentText(), QString("57600")); // read from the starting file
        // The ports folder moves along with the settings, as it would also have to be created in a
        // place the user can write to.
        QCOMPARE(w.Port().PortsFolder(), (config.path() + "/tarvex/ports").toStdString());
        w.cboRate->setEditText("19200");
    }                               // closing writes the configuration
    QVERIFY(boxes.boxes.isEmpty()); // no "Unable to write" at close
    qunsetenv("XDG_CONFIG_HOME");
    // Gives the write permission back, because the temporary folder cannot delete its contents
    // without it.
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile user(userFile);
    QVERIFY(user.open(QIODevice::ReadOnly));
    const QByteArray written = user.readAll();
    QVERIFY(written.contains("BaudRate=19200"));
    QVERIFY(written.contains("[Mine]\nkeep=me")); // unknown sections come along
    QFile original(exe.config());
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), starting);
}

void TestConfiguration::fullDiskKeepsTheOldFile() {
    // Eighty entries of 43 or 44 bytes make a file of about 3.5 kB, so a limit of 2048 bytes falls
    // in the middle of the new file and not before or after it.
    QByteArray old = "[SYSTEM]\nLanguage=2\n[LIST]\ncount=80\n";
    for (int i = 0; i < 80; ++i)
        old += "[cmd" + QByteArray::number(i) + "]\nprj=p\ncmd=59 48 01 FE\ntxt=a comment\n";
    TestWindow w(old);
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 80);
    w->lstvCmd->topLevelItem(0)->setText(2, "changed"); // something to write
    // The disk fills up 2048 bytes into the new file.
    qsizetype written = 0;
    IniFile::SetWriteForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        if (written >= 2048) {
            errno = ENOSPC;
            return -1;
        }
        // Writes only what still fits and returns that number. A single request of 3500 bytes gets
        // 2048 as its answer, and the failure comes with the next call, so the program has to
        // handle a short write as well as an error.
        const ssize_t n = ::write(fd, data, std::min<size_t>(size, size_t(2048 - written)));
        written += n;
        return n;
    });
    BoxRecorder boxes;
    w.destroy();
    IniFile::SetWriteForTesting({});
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, "Unable to write to " + w.folder.config());
    QCOMPARE(w.configText(), old);
    // Hidden files are listed too: a half-written new file must not stay behind beside the
    // settings.
    QCOMPARE(QDir(w.folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Pellum.cfg"});
}

void TestConfiguration::filesFromWindowsComeBackAsTheyWere_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("project");    // the first entry as shown
    QTest::addColumn<QString>("newComment"); // empty: the user changes nothing
    QTest::addColumn<QByteArray>("after");
    // These bytes are not valid UTF-8, which is how the file can be told from a UTF-8 one even
    // though the test sets the charset to UTF-8.
    const QByteArray gbk = wholeFile("\xB5\xE7\xBB\xFA", "\xCB\xB5\xC3\xF7"); // 电机, 说明
    QTest::newRow("GBK, nothing changed") << gbk << "电机"
                                          << "" << gbk;
    // The new comment must be written in the file's own encoding. UTF-8 bytes for it would leave
    // two encodings in one file.
    QTest::newRow("GBK, one text changed")
        << gbk << "电机"
        << "新的" << wholeFile("\xB5\xE7\xBB\xFA", "\xD0\xC2\xB5\xC4");
    // The byte 0x80 is shown as the replacement character, which cannot be turned back into the
    // byte. It survives because an unchanged value is written from its stored bytes and not from
    // the text on screen.
    QTest::newRow("a byte no charset can decode stays")
        << wholeFile("\xB5\xE7\x80", "x") << "电\uFFFD"
        << "" << wholeFile("\xB5\xE7\x80", "x");
    const QByteArray utf8 = wholeFile("电机", "说明");
    QByteArray crlf = utf8;
    crlf.replace("\n", "\r\n");
    // The mark stands right before [SYSTEM]. It must not become part of the section's name, and it
    // must be there again after the close.
    QTest::newRow("Notepad: mark and CR LF") << "\xEF\xBB\xBF" + crlf << "电机"
                                             << ""
                                             << "\xEF\xBB\xBF" + crlf;
    QByteArray cr = utf8;
    cr.replace("\n", "\r");
    QTest::newRow("lone CRs") << cr << "电机"
                              << "" << cr;
    QByteArray mixed = utf8;
    // Two lines end in CR LF and the others in LF. Choosing one line end for the whole file would
    // change some of them.
    mixed.replace("BaudRate=9600\n", "BaudRate=9600\r\n").replace("[LIST]\n", "[LIST]\r\n");
    QTest::newRow("mixed line ends") << mixed << "电机"
                                     << "" << mixed;
}

void TestConfiguration::filesFromWindowsComeBackAsTheyWere() {
    QFETCH(QByteArray, file);
    QFETCH(QString, project);
    QFETCH(QString, newComment);
    QFETCH(QByteArray, after);
    // Fixes the charset so that the result does not depend on the locale of the machine; the empty
    // value after the close removes the setting.
    LocaleCodec::SetCharsetForTesting("UTF-8");
    TestWindow w(file);
    QCOMPARE(w->lstvCmd->topLevelItemCount(), 1);
    QCOMPARE(w->lstvCmd->topLevelItem(0)->text(0), project);
    QCOMPARE(w->cboRate->currentText(), QString("9600")); // the first section is found
    if (!newComment.isEmpty())
        w->lstvCmd->topLevelItem(0)->setText(2, newComment);
    w.destroy();
    LocaleCodec::SetCharsetForTesting({});
    QCOMPARE(w.configText(), after);
}

void TestConfiguration::unreadableFileIsNeverOverwritten_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no permission to read") << "unreadable";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("over 64 MB") << "huge";
}

void TestConfiguration::unreadableFileIsNeverOverwritten() {
    QFETCH(QString, kind);
    TestFolder folder;
    const QByteArray path = QFile::encodeName(folder.config());
    const QByteArray old = wholeFile("p", "t");
    if (kind == "fifo") {
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
    } else {
        QFile file(folder.config());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        // Truncating to a greater length extends the file without filling it with data, so one
        // byte over the limit costs hardly any disk space or time.
        if (kind == "huge")
            QCOMPARE(truncate(path.constData(), IniFile::kMaxFileSize + 1), 0);
        if (kind == "unreadable") {
            if (geteuid() == 0)
                QSKIP("root reads any file: the unprivileged run checks this");
            // The file can be written but not read. The system would allow overwriting it, so only
            // the program's own decision not to save keeps the contents.
            chmod(path.constData(), 0200);
        }
    }
    struct stat before {};
    // lstat looks at the path without opening it, so it cannot block on the FIFO.
    QCOMPARE(lstat(path.constData(), &before), 0);
    BoxRecorder boxes;
    {
        TfrmMain window(WindowOptions{folder.path(), false}); // must not wait on a FIFO
        const WindowUnderTest w(window);
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes[0].text.startsWith("Unable to read " + folder.config() + ": "));
        QVERIFY(boxes.boxes[0].text.endsWith("The settings of this run will not be saved."));
        QCOMPARE(w.lstvCmd->topLevelItemCount(), 0);
        // Gives the close a change that it would normally write.
        w.edtAvrcmd->setText("01");
    }
    QCOMPARE(boxes.boxes.size(), 1); // nothing more at the close
    struct stat after {};
    QCOMPARE(lstat(path.constData(), &after), 0);
    // A new inode would show that the file was replaced by renaming, a new size or time that it
    // was written in place.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // QDir::System is needed for the FIFO to be listed at all.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"Pellum.cfg"});
}

// The generated main makes the application object that the widgets need and runs the slots in the
// order of their declaration in the class, so the test bodies that follow it are included.
QTEST_MAIN(TestConfiguration)
void TestConfiguration::linesAndLineEnd_data() {
    QTest::addColumn<QByteArray>("stored"); // the file's [LINES], null: none
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<bool>("rts");
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<QByteArray>("written"); // [LINES] at exit after a change of nothing
    // Default values add no keys: a file without [LINES] comes back without it.
    QTest::newRow("a file from before the keys")
        << QByteArray() << true << true << 0 << QByteArray();
    QTest::newRow("DTR cleared, CR LF") << QByteArray("DTR=0\nRTS=1\nTextLineEnd=3\n") << false
                                        << true << 3 << QByteArray("DTR=0\nRTS=1\nTextLineEnd=3\n");
    // A missing DTR key counts as ticked and is not added, because its value is still the default.
    QTest::newRow("RTS cleared, LF") << QByteArray("RTS=0\nTextLineEnd=2\n") << true << false << 2
                                     << QByteArray("RTS=0\nTextLineEnd=2\n");
    // A number outside the list falls back to 0, and since the key is present its corrected value
    // is written.
    QTest::newRow("not a line end")
        << QByteArray("TextLineEnd=7\n") << true << true << 0 << QByteArray("TextLineEnd=0\n");
    // Only 0 clears a box. Both 5 and x leave it ticked and are written back as 1.
    QTest::newRow("any other number ticks")
        << QByteArray("DTR=5\nRTS=x\n") << true << true << 0 << QByteArray("DTR=1\nRTS=1\n");
}

void TestConfiguration::linesAndLineEnd() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, dtr);
    QFETCH(bool, rts);
    QFETCH(int, lineEnd);
    QFETCH(QByteArray, written);
    const QByteArray before = wholeFile("p", "t");
    // A null array means no [LINES] section, which an empty array could not tell from a section
    // without keys.
    TestWindow w(stored.isNull() ? before : before + "[LINES]\n" + stored);
    QCOMPARE(w->checkDTR->isChecked(), dtr);
    QCOMPARE(w->chectRTS->isChecked(), rts);
    QCOMPARE(w->LineEndChosen(), lineEnd);
    QVERIFY(w->LineEnd1[lineEnd]->isChecked());
    w.destroy();
    QCOMPARE(w.configText(), written.isEmpty() ? before : before + "[LINES]\n" + written);

    // A change comes back at the next start, in the section of its own.
    w.start();
    // Inverting the loaded state makes this a real change in each row, whatever the file held
    // before.
    w->checkDTR->setChecked(!dtr);
    w->LineEnd1[1]->trigger();
    w.destroy();
    w.start();
    QCOMPARE(w->checkDTR->isChecked(), !dtr);
    QCOMPARE(w->chectRTS->isChecked(), rts);
    QCOMPARE(w->LineEndChosen(), 1);
    // The earlier sections must stay as they were to the byte, with the new keys placed after
    // them.
    QVERIFY(w.configText().startsWith(before + "[LINES]\n"));
}

void TestConfiguration::checkKindAndPaneFont_data() {
    QTest::addColumn<QByteArray>("stored"); // sections after the whole file, empty: none
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QByteArray>("written"); // the same at exit after a change of nothing
    QTest::newRow("a file from before the keys") << QByteArray() << 0 << 12 << QByteArray();
    QTest::newRow("CRC-32, 20 px")
        << QByteArray("[LINES]\nCheckKind=4\n[WINDOW]\nPaneFontSize=20\n") << 4 << 20
        << QByteArray("[LINES]\nCheckKind=4\n[WINDOW]\nPaneFontSize=20\n");
    // The two keys treat a bad value differently: an unknown check falls back to 0, while a font
    // size goes to the nearest limit, so 100 becomes 48 and in the next row 2 becomes 8.
    QTest::newRow("unknown check, font too large")
        << QByteArray("[LINES]\nCheckKind=9\n[WINDOW]\nPaneFontSize=100\n") << 0 << 48
        << QByteArray("[LINES]\nCheckKind=0\n[WINDOW]\nPaneFontSize=48\n");
    QTest::newRow("negative check, font too small")
        << QByteArray("[LINES]\nCheckKind=-1\n[WINDOW]\nPaneFontSize=2\n") << 0 << 8
        << QByteArray("[LINES]\nCheckKind=0\n[WINDOW]\nPaneFontSize=8\n");
}

void TestConfiguration::checkKindAndPaneFont() {
    QFETCH(QByteArray, stored);
    QFETCH(int, kind);
    QFETCH(int, pixels);
    QFETCH(QByteArray, written);
    const QByteArray before = wholeFile("p", "t");
    TestWindow w(before + stored);
    QCOMPARE(w->CheckKindChosen(), kind);
    QVERIFY(w->CheckKind1[kind]->isChecked());
    QCOMPARE(w->mem->FontPixelSize(), pixels);
    // Compares the font in use as well as the stored number, since the one could change without
    // the other.
    QCOMPARE(w->mem->font().pixelSize(), pixels);
    w.destroy();
    QCOMPARE(w.configText(), before + written);

    // A change comes back at the next start; the line end and the lines stay as they were.
    w.start();
    w->CheckKind1[2]->trigger();
    w->menuFontLarger->trigger();
    w->menuFontLarger->trigger();
    // Each step adds one pixel and stops at 48: 12 becomes 14, 20 becomes 22, and 48 stays where
    // it is.
    const int larger = std::min(pixels + 2, 48);
    QCOMPARE(w->mem->FontPixelSize(), larger);
    w.destroy();
    w.start();
    QCOMPARE(w->CheckKindChosen(), int(CheckKind::Crc16Modbus));
    QCOMPARE(w->mem->FontPixelSize(), larger);
    QCOMPARE(w->LineEndChosen(), 0);
    QVERIFY(w->checkDTR->isChecked() && w->chectRTS->isChecked());
    // Choosing a kind of check does not switch the check on; the box has a state of its own.
    QVERIFY(!w->checkEcc->isChecked());
    QVERIFY(w.configText().startsWith(before));
    QVERIFY(w.configText().contains("CheckKind=2\n"));
    QVERIFY(w.configText().contains(QByteArray("PaneFontSize=") + QByteArray::number(larger)));
}

void TestConfiguration::settingsFolderOption() {
    // Two boards, two folders: each window reads and writes its own, and says which.
    struct Unset {
        // Clears the option even when a failed comparison returns early, so that later windows do
        // not open in the folder of this test.
        ~Unset() { SetSettingsFolderOption(QString()); }
    } unset;
    QTemporaryDir boards;
    const QString board = boards.path() + "/board-com5";
    QVERIFY(QDir().mkpath(board + "/ports"));
    QFile own(board + "/Pellum.cfg");
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("[SYSTEM]\nLanguage=2\nSerialPort=5\n");
    // Closed here so that the window finds the text on disk; the same object is opened again at
    // the end to read the result.
    own.close();
    {
        TestWindow shared(wholeFile("p", "t")); // beside the executable: not read
        shared.destroy();
        // The option is set while no window is open, because a window picks its folder at start.
        SetSettingsFolderOption(board);
        shared.start();
        // SerialPort=5 is index 4. The file beside the executable has port 1 and one entry, so
        // this index and the empty list together show that nothing was taken from it.
        QCOMPARE(shared->cboComN->currentIndex(), 4);
        QCOMPARE(shared->lstvCmd->topLevelItemCount(), 0);
        QVERIFY(shared->windowTitle().endsWith(" - board-com5"));
        QCOMPARE(shared->Port().PortsFolder(), (board + "/ports").toStdString());
        // Index 6 is written as SerialPort=7, which the last check looks for in the board's own
        // file.
        shared->cboComN->setCurrentIndex(6);
        shared.destroy();
        SetSettingsFolderOption(QString());
        QCOMPARE(shared.configText(), wholeFile("p", "t")); // untouched
        shared.start();
        QVERIFY(!shared->windowTitle().contains("board-com5"));
        // Without the option the window is back at SerialPort=1 from the shared file, so the
        // choice made for the board has not leaked into it.
        QCOMPARE(shared->cboComN->currentIndex(), 0);
    }
    QVERIFY(own.open(QIODevice::ReadOnly));
    QVERIFY(own.readAll().contains("SerialPort=7\n"));
}

#include "tst_configuration.moc"
