// SPDX-License-Identifier: GPL-3.0-or-later
// Binds each control's events to its handler, as the window's design lists them.
#include "Main.h"

#include "ComboChange.h"
#include "ListView.h"
#include "UpperCaseLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

void TfrmMain::BindHandlers() {
    connect(menuChinesesimple, &QAction::triggered, this, &TfrmMain::menuChinesesimpleClick);
    connect(menuEnglish, &QAction::triggered, this, &TfrmMain::menuEnglishClick);
    connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);

    // Check boxes run their handler also when code changes them.
    connect(checkN, &QCheckBox::toggled, this, &TfrmMain::checkNClick);
    connect(checkAsc, &QCheckBox::toggled, this, &TfrmMain::checkAscClick);

    connect(cmdCom, &QPushButton::clicked, this, &TfrmMain::cmdComClick);
    for (QComboBox* box : {cboComN, cboRate, cboN, cboStop, cboEven})
        OnUserChange(box, this, [this] { PortSettingChange(); });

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
    connect(btnSend, &QPushButton::clicked, this, &TfrmMain::btnSendClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
    connect(cmdCls, &QPushButton::clicked, this, &TfrmMain::cmdClsClick);
}
