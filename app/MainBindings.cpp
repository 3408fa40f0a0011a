// SPDX-License-Identifier: GPL-3.0-or-later
// Binds each control's events to its handler, as the window's design lists them.
#include "Main.h"

#include "ComboChange.h"
#include "ListView.h"
#include "UpperCaseLineEdit.h"

#include "FindBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

void TfrmMain::BindHandlers() {
    connect(menuChinesesimple, &QAction::triggered, this, &TfrmMain::menuChinesesimpleClick);
    connect(menuEnglish, &QAction::triggered, this, &TfrmMain::menuEnglishClick);
    connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);
    connect(menuStartLog, &QAction::triggered, this, &TfrmMain::menuStartLogClick);
    connect(menuStopLog, &QAction::triggered, this, &TfrmMain::menuStopLogClick);
    connect(menuSendFile, &QAction::triggered, this, &TfrmMain::menuSendFileClick);
    connect(logTick, &QTimer::timeout, this, &TfrmMain::LogTick);

    // The pane's tools. F3 and Shift+F3 find again from anywhere in the window.
    connect(mem, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowPaneMenu);
    connect(termMemo, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowPaneMenu);
    connect(menuArrivalTimes, &QAction::triggered, this, &TfrmMain::menuArrivalTimesClick);
    connect(menuAnsiColours, &QAction::triggered, this, &TfrmMain::menuAnsiColoursClick);
    // Also when the settings set it.
    connect(menuHexWithText, &QAction::toggled, this, &TfrmMain::menuHexWithTextClick);
    // What starts a line, and whether sent commands show, apply from the next read on.
    for (QAction* choice : {menuLineEndsOnly, menuRowsAtPause, menuShowSent})
        connect(choice, &QAction::toggled, this, [this] {
            pane->Flush(); // lines already waiting keep the look they came with
            ChosenViewChanged();
        });
    connect(menuSavePane, &QAction::triggered, this, &TfrmMain::menuSavePaneClick);
    connect(menuFind, &QAction::triggered, this, &TfrmMain::menuFindClick);
    connect(menuFontLarger, &QAction::triggered, this,
            [this] { mem->SetFontPixelSize(mem->FontPixelSize() + 1); });
    connect(menuFontSmaller, &QAction::triggered, this,
            [this] { mem->SetFontPixelSize(mem->FontPixelSize() - 1); });
    connect(menuFontReset, &QAction::triggered, this,
            [this] { mem->SetFontPixelSize(kPaneFontSize); });
    connect(mem, &ReceiveMemo::FontSizeChanged, this, &TfrmMain::PaneFontSizeChanged);
    connect(findBar, &FindBar::MatchShown, this, [this] { Pane().HoldView(); });
    connect(menuTerminalView, &QAction::toggled, this, &TfrmMain::FollowTerminalChoice);
    // The two panes keep one font size: the rulers' and the help's.
    connect(termMemo, &ReceiveMemo::FontSizeChanged, mem, &ReceiveMemo::SetFontPixelSize);
    connect(mem, &ReceiveMemo::FontSizeChanged, termMemo, &ReceiveMemo::SetFontPixelSize);
    connect(findBar, &FindBar::Closed, this, [this] { Pane().ReleaseView(); });
    for (const bool backward : {false, true}) {
        auto* again = new QAction(this);
        again->setShortcut(backward ? QKeySequence::FindPrevious : QKeySequence::FindNext);
        addAction(again);
        connect(again, &QAction::triggered, this, [this, backward] {
            FindBar* const find = ShownFindBar();
            if (!find->isVisible())
                find->Open();
            find->FindNext(backward);
        });
    }
    // Check boxes run their handler also when code changes them.
    connect(checkN, &QCheckBox::toggled, this, &TfrmMain::checkNClick);
    connect(checkAsc, &QCheckBox::toggled, this, &TfrmMain::checkAscClick);

    connect(cmdCom, &QPushButton::clicked, this, &TfrmMain::cmdComClick);

    // The control lines. Menus open without a loop of their own (popup, not exec): the
    // session's passes go on while one is shown.
    connect(checkDTR, &QCheckBox::toggled, this, &TfrmMain::LineBoxClick);
    connect(chectRTS, &QCheckBox::toggled, this, &TfrmMain::LineBoxClick);
    const std::pair<QWidget*, QMenu*> menus[] = {
        {checkDTR, menuDTR},      {chectRTS, menuRTS},       {cmdCom, menuCom},
        {checkSasc, menuLineEnd}, {checkEcc, menuCheckKind}, {btnSend, menuSend},
    };
    for (const auto& [owner, its] : menus) {
        QWidget* control = owner; // named again: not every compiler lets a lambda take a binding
        QMenu* menu = its;
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::UpdateLineControls);
        connect(control, &QWidget::customContextMenuRequested, menu,
                [control, menu](const QPoint& at) { menu->popup(control->mapToGlobal(at)); });
    }
    connect(PulseDTR1, &QAction::triggered, this, [this] { PulseLine(ControlLine::Dtr); });
    connect(PulseRTS1, &QAction::triggered, this, [this] { PulseLine(ControlLine::Rts); });
    connect(SendBreak1, &QAction::triggered, this, &TfrmMain::SendBreak);
    // A board that went away is looked for twice a second; unticked, the waiting ends in OFF.
    reopenCheck.setInterval(kReopenCheckMs);
    connect(&reopenCheck, &QTimer::timeout, this, &TfrmMain::LookForBoard);
    connect(ReopenWhenBack1, &QAction::toggled, this, [this](bool on) {
        if (!on && waitingForBoard)
            SwitchPort(false);
    });
    // A repeat: the period counts from each send; a changed command ends it.
    connect(RepeatEvery1, &QAction::triggered, this, &TfrmMain::RepeatEvery1Click);
    repeatTimer.setSingleShot(true);
    repeatTimer.setTimerType(Qt::PreciseTimer);
    connect(&repeatTimer, &QTimer::timeout, this, &TfrmMain::RepeatPeriodEnded);
    connect(edtCmd, &QLineEdit::textChanged, this, &TfrmMain::StopRepeat);
    for (QCheckBox* box : {checkSasc, checkEcc})
        connect(box, &QCheckBox::toggled, this, &TfrmMain::StopRepeat);
    // The session's view follows the boxes, however they change (a click, the settings).
    connect(checkAsc, &QCheckBox::toggled, this, &TfrmMain::ChosenViewChanged);
    connect(checkN, &QCheckBox::toggled, this, &TfrmMain::ChosenViewChanged);
    connect(menuAnsiColours, &QAction::toggled, this, &TfrmMain::ChosenViewChanged);
    // Another line end or check is another command: a repeat of the old one ends.
    for (int end = 0; end < 4; ++end)
        connect(LineEnd1[end], &QAction::triggered, this, [this, end] {
            StopRepeat();
            SetTextLineEnd(LineEnd(end));
        });
    for (int kind = 0; kind < kCheckKinds; ++kind)
        connect(CheckKind1[kind], &QAction::triggered, this, [this, kind] {
            StopRepeat();
            SetCheckKind(CheckKind(kind));
        });
    for (QComboBox* box : {cboComN, cboN, cboStop, cboEven})
        OnUserChange(box, this, [this] { PortSettingChange(); });
    // A rate is typed digit by digit: one reopen when the typing pauses, not one a digit
    // (through a network server each is a new connection of up to 3 s).
    rateTyping = OnUserChange(
        cboRate, this, [this] { PortSettingChange(); }, kRateTypingPauseMs);

    connect(static_cast<TListView*>(lstvCmd), &TListView::DoubleClicked, this,
            &TfrmMain::lstvCmdDblClick);
    connect(lstvCmd->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const QModelIndex& index : deselected.indexes())
                    if (index.column() == 0)
                        lstvCmdSelectItem(lstvCmd->topLevelItem(index.row()), false);
                for (const QModelIndex& index : selected.indexes())
                    if (index.column() == 0)
                        lstvCmdSelectItem(lstvCmd->topLevelItem(index.row()), true);
            });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(btnInsert, &QPushButton::clicked, this, &TfrmMain::btnInsertClick);
    connect(btnReplace, &QPushButton::clicked, this, &TfrmMain::btnReplaceClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmMain::btnDelClick);
    connect(edtCmd, &UpperCaseLineEdit::KeyPress, this, &TfrmMain::edtCmdKeyPress);
    connect(edtCmd, &UpperCaseLineEdit::HistoryKey, this, &TfrmMain::RecallCommand);
    connect(btnSend, &QPushButton::clicked, this, &TfrmMain::btnSendClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
    connect(cmdCls, &QPushButton::clicked, this, &TfrmMain::cmdClsClick);

    // Keyboard shortcuts of the whole window (Return in the command field still sends
    // nothing): each acts as a click on its button would, and only where the click could.
    auto shortcut = [this](QList<QKeySequence> keys, QAbstractButton* button) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
        addAction(action);
    };
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
             btnSend);
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_O)}, cmdCom);
    // Ctrl+K alone deletes to the end of a field's line.
    shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}, btnClear);
    // Shift+F10 opens the focused control's context menu, as the Menu key does: where its
    // text cursor is, else in its middle.
    auto* contextKey = new QAction(this);
    contextKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    contextKey->setShortcutContext(Qt::WindowShortcut);
    connect(contextKey, &QAction::triggered, this, [] {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return;
        const QRect cursor = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = cursor.isValid() && focused->rect().contains(cursor.center())
                              ? cursor.center()
                              : focused->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
        QApplication::sendEvent(focused, &menu);
    });
    addAction(contextKey);
}
