// SPDX-License-Identifier: GPL-3.0-or-later
// Gives every control its member's name, so that tools and tests can find it by name.
#include "Main.h"

#include "TabControl.h"
#include "UpperCaseLineEdit.h"

#include "FindBar.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

// Sets each control's Qt object name to the name of the member that holds it, so that a lookup
// such as findChild can reach it from the window. It follows pointers that BuildDesign and
// BuildContextMenus fill, so it must run after them. The names do not depend on captions and stay
// the same when the visible text changes. A control added to the window needs its own line here,
// and renaming a member means changing the string by hand, since nothing ties the two together.
void TfrmMain::NameControls() {
    lstvCmd->setObjectName(QStringLiteral("lstvCmd"));
    cboRate->setObjectName(QStringLiteral("cboRate"));
    cboComN->setObjectName(QStringLiteral("cboComN"));
    edtCmd->setObjectName(QStringLiteral("edtCmd"));
    edtTxt->setObjectName(QStringLiteral("edtTxt"));
    mem->setObjectName(QStringLiteral("mem"));
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnReplace->setObjectName(QStringLiteral("btnReplace"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    menuLanguage->setObjectName(QStringLiteral("menuLanguage"));
    Language1->setObjectName(QStringLiteral("Language1"));
    menuChinesesimple->setObjectName(QStringLiteral("menuChinesesimple"));
    menuEnglish->setObjectName(QStringLiteral("menuEnglish"));
    // This names the tab control itself. The bar returned by its tabs() method gets no name here,
    // so it has to be reached through tabMenu.
    tabMenu->setObjectName(QStringLiteral("tabMenu"));
    groupAvr1->setObjectName(QStringLiteral("groupAvr1"));
    cboAvr->setObjectName(QStringLiteral("cboAvr"));
    groupAvr2->setObjectName(QStringLiteral("groupAvr2"));
    cboAvrcom->setObjectName(QStringLiteral("cboAvrcom"));
    labelA->setObjectName(QStringLiteral("labelA"));
    cboAvrbps->setObjectName(QStringLiteral("cboAvrbps"));
    labelB->setObjectName(QStringLiteral("labelB"));
    groupAvr3->setObjectName(QStringLiteral("groupAvr3"));
    checkAvr->setObjectName(QStringLiteral("checkAvr"));
    groupAvr4->setObjectName(QStringLiteral("groupAvr4"));
    cboAvrbits->setObjectName(QStringLiteral("cboAvrbits"));
    labelC->setObjectName(QStringLiteral("labelC"));
    cboAvreven->setObjectName(QStringLiteral("cboAvreven"));
    // Lookups by object name are exact and case-sensitive: this one begins with a capital, while
    // its neighbours labelA to labelE do not.
    Label5->setObjectName(QStringLiteral("Label5"));
    labelE->setObjectName(QStringLiteral("labelE"));
    cboAvrstop->setObjectName(QStringLiteral("cboAvrstop"));
    labelD->setObjectName(QStringLiteral("labelD"));
    edtAvrcmd->setObjectName(QStringLiteral("edtAvrcmd"));
    cmdAvrsend->setObjectName(QStringLiteral("cmdAvrsend"));
    cboAvrinbps->setObjectName(QStringLiteral("cboAvrinbps"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    checkEcc->setObjectName(QStringLiteral("checkEcc"));
    checkAsc->setObjectName(QStringLiteral("checkAsc"));
    checkN->setObjectName(QStringLiteral("checkN"));
    groupR->setObjectName(QStringLiteral("groupR"));
    groupS->setObjectName(QStringLiteral("groupS"));
    labelSend->setObjectName(QStringLiteral("labelSend"));
    labelRev->setObjectName(QStringLiteral("labelRev"));
    cmdCls->setObjectName(QStringLiteral("cmdCls"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2->setObjectName(QStringLiteral("Memo2"));
    checkSasc->setObjectName(QStringLiteral("checkSasc"));
    cboN->setObjectName(QStringLiteral("cboN"));
    cboStop->setObjectName(QStringLiteral("cboStop"));
    cboEven->setObjectName(QStringLiteral("cboEven"));
    checkDTR->setObjectName(QStringLiteral("checkDTR"));
    chectRTS->setObjectName(QStringLiteral("chectRTS"));
    Help1->setObjectName(QStringLiteral("Help1"));
    About1->setObjectName(QStringLiteral("About1"));
    menuLog->setObjectName(QStringLiteral("menuLog"));
    menuStartLog->setObjectName(QStringLiteral("menuStartLog"));
    menuStopLog->setObjectName(QStringLiteral("menuStopLog"));
    menuSendFile->setObjectName(QStringLiteral("menuSendFile"));
    labelLogging->setObjectName(QStringLiteral("labelLogging"));
    // Actions are QObjects like the widgets, so they take names in the same way, but a search for
    // them must ask for QAction and not for a widget type.
    menuArrivalTimes->setObjectName(QStringLiteral("menuArrivalTimes"));
    menuAnsiColours->setObjectName(QStringLiteral("menuAnsiColours"));
    menuHexWithText->setObjectName(QStringLiteral("menuHexWithText"));
    menuLineEndsOnly->setObjectName(QStringLiteral("menuLineEndsOnly"));
    menuRowsAtPause->setObjectName(QStringLiteral("menuRowsAtPause"));
    menuShowSent->setObjectName(QStringLiteral("menuShowSent"));
    menuTerminalView->setObjectName(QStringLiteral("menuTerminalView"));
    // The two panes and their find bars carry separate names, mem with findBar and termMemo with
    // termFindBar, so a search can tell which pane it has reached even while one of them is
    // hidden.
    termMemo->setObjectName(QStringLiteral("termMemo"));
    termFindBar->setObjectName(QStringLiteral("termFindBar"));
    menuSavePane->setObjectName(QStringLiteral("menuSavePane"));
    menuFind->setObjectName(QStringLiteral("menuFind"));
    menuFontLarger->setObjectName(QStringLiteral("menuFontLarger"));
    menuFontSmaller->setObjectName(QStringLiteral("menuFontSmaller"));
    menuFontReset->setObjectName(QStringLiteral("menuFontReset"));
    findBar->setObjectName(QStringLiteral("findBar"));
    cmdCom->setObjectName(QStringLiteral("cmdCom"));
    edtPrj->setObjectName(QStringLiteral("edtPrj"));
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    menuDTR->setObjectName(QStringLiteral("menuDTR"));
    PulseDTR1->setObjectName(QStringLiteral("PulseDTR1"));
    menuRTS->setObjectName(QStringLiteral("menuRTS"));
    PulseRTS1->setObjectName(QStringLiteral("PulseRTS1"));
    menuCom->setObjectName(QStringLiteral("menuCom"));
    SendBreak1->setObjectName(QStringLiteral("SendBreak1"));
    ReopenWhenBack1->setObjectName(QStringLiteral("ReopenWhenBack1"));
    menuLineEnd->setObjectName(QStringLiteral("menuLineEnd"));
    menuSend->setObjectName(QStringLiteral("menuSend"));
    RepeatEvery1->setObjectName(QStringLiteral("RepeatEvery1"));
    // Array elements have no member name of their own, so their names are built from the index:
    // LineEnd0 to LineEnd3, without the 1 that ends the array's name. The index is also the
    // LineEnd value, so reordering the enum changes which item a name finds. The count is written
    // out here, so it must be kept equal to the array's length.
    for (int end = 0; end < 4; ++end)
        LineEnd1[end]->setObjectName(QStringLiteral("LineEnd%1").arg(end));
    menuCheckKind->setObjectName(QStringLiteral("menuCheckKind"));
    // The same scheme, with the bound taken from kCheckKinds: the item that starts checked is
    // "CheckKind" followed by the number of CheckKind::Xor.
    for (int kind = 0; kind < kCheckKinds; ++kind)
        CheckKind1[kind]->setObjectName(QStringLiteral("CheckKind%1").arg(kind));
}
