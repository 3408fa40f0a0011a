// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the main window's controls by their object names; a control that is not there fails the
// test at once.
#include "WindowUnderTest.h"

#include "ModalBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTest>
#include <QTimer>

namespace {
// Searches the whole tree below the window for a child with both the name and the type, so a
// control of another class under the right name counts as missing too. qFail records the failure
// but does not by itself end the calling code, so the caller may still receive null.
template <typename T> T* find(const TfrmMain& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        QTest::qFail(qPrintable(QStringLiteral("no control named %1").arg(QLatin1String(name))),
                     __FILE__, __LINE__);
    return found;
}
} // namespace

// The controls are looked up once, so the window must have built them all before this runs. The
// pointers stay the window's property: this object must go before the window does, and TestWindow
// resets `seen` first for that reason. A control that the window replaces later would not be
// picked up.
WindowUnderTest::WindowUnderTest(TfrmMain& window)
    : window(window), lstvCmd(find<QTreeWidget>(window, "lstvCmd")),
      cboRate(find<QComboBox>(window, "cboRate")), cboComN(find<QComboBox>(window, "cboComN")),
      edtCmd(find<UpperCaseLineEdit>(window, "edtCmd")), edtTxt(find<QLineEdit>(window, "edtTxt")),
      mem(find<ReceiveMemo>(window, "mem")), btnSend(find<QPushButton>(window, "btnSend")),
      btnAdd(find<QPushButton>(window, "btnAdd")),
      btnReplace(find<QPushButton>(window, "btnReplace")),
      btnDel(find<QPushButton>(window, "btnDel")), btnClear(find<QPushButton>(window, "btnClear")),
      menuLanguage(find<QMenuBar>(window, "menuLanguage")),
      Language1(find<QMenu>(window, "Language1")),
      menuChinesesimple(find<QAction>(window, "menuChinesesimple")),
      menuEnglish(find<QAction>(window, "menuEnglish")),
      tabMenu(find<TTabControl>(window, "tabMenu")),
      groupAvr1(find<QGroupBox>(window, "groupAvr1")), cboAvr(find<QComboBox>(window, "cboAvr")),
      groupAvr2(find<QGroupBox>(window, "groupAvr2")),
      cboAvrcom(find<QComboBox>(window, "cboAvrcom")), labelA(find<QLabel>(window, "labelA")),
      cboAvrbps(find<QComboBox>(window, "cboAvrbps")), labelB(find<QLabel>(window, "labelB")),
      groupAvr3(find<QGroupBox>(window, "groupAvr3")),
      checkAvr(find<QCheckBox>(window, "checkAvr")),
      groupAvr4(find<QGroupBox>(window, "groupAvr4")),
      cboAvrbits(find<QComboBox>(window, "cboAvrbits")), labelC(find<QLabel>(window, "labelC")),
      cboAvreven(find<QComboBox>(window, "cboAvreven")), Label5(find<QLabel>(window, "Label5")),
      labelE(find<QLabel>(window, "labelE")), cboAvrstop(find<QComboBox>(window, "cboAvrstop")),
      labelD(find<QLabel>(window, "labelD")), edtAvrcmd(find<QLineEdit>(window, "edtAvrcmd")),
      cmdAvrsend(find<QPushButton>(window, "cmdAvrsend")),
      cboAvrinbps(find<QComboBox>(window, "cboAvrinbps")), Edit1(find<QLineEdit>(window, "Edit1")),
      checkEcc(find<QCheckBox>(window, "checkEcc")), checkAsc(find<QCheckBox>(window, "checkAsc")),
      checkN(find<QCheckBox>(window, "checkN")), groupR(find<QGroupBox>(window, "groupR")),
      groupS(find<QGroupBox>(window, "groupS")), labelSend(find<QLabel>(window, "labelSend")),
      labelRev(find<QLabel>(window, "labelRev")), cmdCls(find<QPushButton>(window, "cmdCls")),
      Memo1(find<QPlainTextEdit>(window, "Memo1")), Memo2(find<QPlainTextEdit>(window, "Memo2")),
      checkSasc(find<QCheckBox>(window, "checkSasc")), cboN(find<QComboBox>(window, "cboN")),
      cboStop(find<QComboBox>(window, "cboStop")), cboEven(find<QComboBox>(window, "cboEven")),
      checkDTR(find<QCheckBox>(window, "checkDTR")), chectRTS(find<QCheckBox>(window, "chectRTS")),
      Help1(find<QMenu>(window, "Help1")), About1(find<QAction>(window, "About1")),
      menuLog(find<QMenu>(window, "menuLog")), menuStartLog(find<QAction>(window, "menuStartLog")),
      menuStopLog(find<QAction>(window, "menuStopLog")),
      menuSendFile(find<QAction>(window, "menuSendFile")),
      labelLogging(find<QLabel>(window, "labelLogging")),
      menuArrivalTimes(find<QAction>(window, "menuArrivalTimes")),
      menuAnsiColours(find<QAction>(window, "menuAnsiColours")),
      menuHexWithText(find<QAction>(window, "menuHexWithText")),
      menuLineEndsOnly(find<QAction>(window, "menuLineEndsOnly")),
      menuRowsAtPause(find<QAction>(window, "menuRowsAtPause")),
      menuShowSent(find<QAction>(window, "menuShowSent")),
      menuTerminalView(find<QAction>(window, "menuTerminalView")),
      termMemo(find<ReceiveMemo>(window, "termMemo")),
      termFindBar(find<FindBar>(window, "termFindBar")),
      menuSavePane(find<QAction>(window, "menuSavePane")),
      menuFind(find<QAction>(window, "menuFind")),
      menuFontLarger(find<QAction>(window, "menuFontLarger")),
      menuFontSmaller(find<QAction>(window, "menuFontSmaller")),
      menuFontReset(find<QAction>(window, "menuFontReset")),
      findBar(find<FindBar>(window, "findBar")), cmdCom(find<QPushButton>(window, "cmdCom")),
      edtPrj(find<QLineEdit>(window, "edtPrj")), btnInsert(find<QPushButton>(window, "btnInsert")),
      menuDTR(find<QMenu>(window, "menuDTR")), PulseDTR1(find<QAction>(window, "PulseDTR1")),
      menuRTS(find<QMenu>(window, "menuRTS")), PulseRTS1(find<QAction>(window, "PulseRTS1")),
      menuCom(find<QMenu>(window, "menuCom")), SendBreak1(find<QAction>(window, "SendBreak1")),
      ReopenWhenBack1(find<QAction>(window, "ReopenWhenBack1")),
      menuLineEnd(find<QMenu>(window, "menuLineEnd")), menuSend(find<QMenu>(window, "menuSend")),
      RepeatEvery1(find<QAction>(window, "RepeatEvery1")),
      menuCheckKind(find<QMenu>(window, "menuCheckKind")) {
    // The number in the object name is the array index, so "LineEnd2" lands in LineEnd1[2].
    // LineEndChosen() returns that same index.
    for (int end = 0; end < 4; ++end)
        LineEnd1[end] = find<QAction>(window, qPrintable(QStringLiteral("LineEnd%1").arg(end)));
    // The same scheme with kCheckKinds items: a new kind needs an action named with the next
    // number, or the lookup fails the test.
    for (int kind = 0; kind < kCheckKinds; ++kind)
        CheckKind1[kind] =
            find<QAction>(window, qPrintable(QStringLiteral("CheckKind%1").arg(kind)));
}

// The tooltip alone is not enough: the toggle must say ON as well. Both languages are tried
// because the tooltip follows the window's language, so a new wording in the window must be
// matched here. Only the start is compared, as a name may follow it.
bool WindowUnderTest::WaitingForBoard() const {
    const QString tip = cmdCom->toolTip();
    return SwitchedOn() && (tip.startsWith(QLatin1String("Waiting for ")) ||
                            tip.startsWith(QStringLiteral("等待 ")));
}

namespace {
// The index of the checked item of a menu's group, or -1.
int checkedIndex(const QAction* const* items, int count) {
    // The first checked item wins, so with the third of four checked the result is 2.
    for (int i = 0; i < count; ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}
} // namespace

// The 4 is the size of LineEnd1 and the limit of the constructor's loop; the three must change
// together.
int WindowUnderTest::LineEndChosen() const {
    return checkedIndex(LineEnd1, 4);
}

// Gives the position in CheckKind1, counted from 0 as in the object names, or -1 while no item is
// checked.
int WindowUnderTest::CheckKindChosen() const {
    return checkedIndex(CheckKind1, kCheckKinds);
}

// Dialogs of earlier sends may still be children of the window, so all of that name are looked
// through. The cast is not checked at run time: it relies on the name "sendProgress" being given
// to SendProgress dialogs alone.
SendProgress* WindowUnderTest::Progress() const {
    // Hidden, not closed, as the send ends: only a visible one goes on.
    for (QDialog* progress : window.findChildren<QDialog*>(QStringLiteral("sendProgress")))
        if (progress->isVisible())
            return static_cast<SendProgress*>(progress);
    return nullptr;
}

// Takes the paths back out of the menu item's caption. With "Stop logging to A, B" the lead is cut
// off, "A, B" is split into "A" and "B", and the first one whose kind, as SessionLog::KindOf tells
// it, is the one asked for is returned. This needs paths without a comma and a space in them.
QString WindowUnderTest::LogPath(SessionLog::Kind kind) const {
    // With no log running the caption names no file, so it is not taken apart.
    if (!Logging())
        return QString();
    // "Stop logging to A, B" or "停止记录到 A, B"
    QString files = menuStopLog->text();
    // The caption is in one language at a time, so at most one of the two leads is cut off.
    for (const QString& lead : {QStringLiteral("Stop logging to "), QStringLiteral("停止记录到 ")})
        if (files.startsWith(lead))
            files = files.mid(lead.size());
    for (const QString& path : files.split(QStringLiteral(", ")))
        if (SessionLog::KindOf(path) == kind)
            return path;
    return QString();
}

// QTimer's timeout is a private signal that outside code cannot emit, so it is invoked by name.
// The slots connected to it run as if the time had passed, while the timer's own schedule goes on
// unchanged.
void WindowUnderTest::LogTick() const {
    QTimer* tick = window.findChild<QTimer*>(QStringLiteral("logTick"));
    if (!tick)
        QTest::qFail("no timer named logTick", __FILE__, __LINE__);
    else
        QMetaObject::invokeMethod(tick, "timeout");
}

// Puts a chooser in place that returns `path` whatever it is asked, triggers the menu item, and
// puts the former chooser back. The restore matters because the chooser is shared: a later file
// dialog in the same test would otherwise get this path too. The window must ask for the file
// during trigger(), not afterwards.
void WindowUnderTest::StartLogTo(const QString& path) const {
    const ModalBoxes::FileChooser before = ModalBoxes::SetFileChooserForTesting(
        [path](const QString&, const QString&) { return path; });
    menuStartLog->trigger();
    ModalBoxes::SetFileChooserForTesting(before);
}

// Relies on trigger() returning while the box is still on the screen; a box that ran its own event
// loop there would hold the test up. The box is then found among the top-level widgets as the
// visible dialog with a line edit named "answer". False means that no such box came up, or that it
// did not take the period.
bool WindowUnderTest::StartRepeat(const QString& period) const {
    RepeatEvery1->trigger();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(top); box && box->isVisible())
            if (auto* answer = box->findChild<QLineEdit*>(QStringLiteral("answer"))) {
                answer->setText(period);
                box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                // click() runs the box's handlers before it returns, so its visibility already
                // tells the outcome. A box that refuses the text stays open, and the test has to
                // deal with it.
                return !box->isVisible();
            }
    return false;
}
