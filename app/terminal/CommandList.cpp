// SPDX-License-Identifier: GPL-3.0-or-later
// The command list: loading an entry into the fields, append, insert, replace and delete.
#include "Main.h"

#include "UpperCaseLineEdit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Blanks and control characters (every code up to 32) go from both ends.
QString trimmed(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

QTreeWidgetItem* TfrmMain::SelectedEntry() const {
    QTreeWidgetItem* item = lstvCmd->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

// An entry always holds its caption and exactly two sub-items: command and comment.
void TfrmMain::FillEntry(QTreeWidgetItem* item) const {
    item->setText(0, trimmed(edtPrj->text()));
    item->setText(1, trimmed(edtCmd->text()));
    item->setText(2, trimmed(edtTxt->text()));
    item->setData(1, kEntryIsText, checkSasc->isChecked());
    item->setData(1, kEntryCheck, checkEcc->isChecked());
    item->setData(1, kEntryLineEnd,
                  checkSasc->isChecked() ? QVariant(int(textLineEnd)) : QVariant());
}

void TfrmMain::lstvCmdDblClick() {
    QTreeWidgetItem* item = SelectedEntry();
    if (!item)
        return;
    edtPrj->setText(item->text(0));
    edtCmd->setText(item->text(1));
    edtTxt->setText(item->text(2));
    // A text command is sent as text again; an entry without the mark is hex pairs.
    checkSasc->setChecked(item->data(1, kEntryIsText).toBool());
    // Its check and line end as they were kept with it (a Modbus request keeps its CRC).
    if (loadingFirstEntry)
        return;
    if (const QVariant check = item->data(1, kEntryCheck); check.isValid())
        checkEcc->setChecked(check.toBool());
    if (const QVariant end = item->data(1, kEntryLineEnd); end.isValid())
        SetTextLineEnd(LineEnd(end.toInt()));
}

void TfrmMain::lstvCmdSelectItem(QTreeWidgetItem*, bool selected) {
    btnReplace->setEnabled(selected);
    btnDel->setEnabled(selected);
}

void TfrmMain::btnAddClick() {
    auto* item = new QTreeWidgetItem;
    FillEntry(item);
    lstvCmd->addTopLevelItem(item);
}

void TfrmMain::btnInsertClick() {
    auto* item = new QTreeWidgetItem;
    FillEntry(item);
    QTreeWidgetItem* selected = SelectedEntry();
    lstvCmd->insertTopLevelItem(selected ? lstvCmd->indexOfTopLevelItem(selected) : 0, item);
}

void TfrmMain::btnReplaceClick() {
    if (QTreeWidgetItem* item = SelectedEntry())
        FillEntry(item);
}

void TfrmMain::btnDelClick() {
    QTreeWidgetItem* item = SelectedEntry();
    if (!item)
        return;
    delete item;
    // The view would make the next row current and selected, and a second click would
    // delete it too: after a delete no entry is selected.
    lstvCmd->selectionModel()->clear();
    lstvCmdSelectItem(nullptr, false);
}

void TfrmMain::edtCmdKeyPress(QChar&) {}
