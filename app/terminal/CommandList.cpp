// The command list: loading an entry into the fields, append, insert, replace and delete.
#include "Main.h"

#include "UpperCaseLineEdit.h"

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

// An entry always holds its caption and exactly two sub-items: command and comment.
void setEntry(QTreeWidgetItem* item, const QString& project, const QString& command,
              const QString& comment) {
    item->setText(0, project);
    item->setText(1, command);
    item->setText(2, comment);
}
} // namespace

void TfrmMain::lstvCmdDblClick() {
    QTreeWidgetItem* item = lstvCmd->currentItem();
    if (!item || !item->isSelected())
        return;
    edtPrj->setText(item->text(0));
    edtCmd->setText(item->text(1));
    edtTxt->setText(item->text(2));
}

void TfrmMain::lstvCmdSelectItem(QTreeWidgetItem*, bool selected) {
    btnReplace->setEnabled(selected);
    btnDel->setEnabled(selected);
}

void TfrmMain::btnAddClick() {
    auto* item = new QTreeWidgetItem;
    setEntry(item, trimmed(edtPrj->text()), trimmed(edtCmd->text()), trimmed(edtTxt->text()));
    lstvCmd->addTopLevelItem(item);
}

void TfrmMain::btnInsertClick() {
    auto* item = new QTreeWidgetItem;
    setEntry(item, trimmed(edtPrj->text()), trimmed(edtCmd->text()), trimmed(edtTxt->text()));
    QTreeWidgetItem* selected = lstvCmd->currentItem();
    const int at = selected && selected->isSelected() ? lstvCmd->indexOfTopLevelItem(selected) : 0;
    lstvCmd->insertTopLevelItem(at, item);
}

void TfrmMain::btnReplaceClick() {
    QTreeWidgetItem* item = lstvCmd->currentItem();
    if (!item || !item->isSelected())
        return;
    setEntry(item, trimmed(edtPrj->text()), trimmed(edtCmd->text()), trimmed(edtTxt->text()));
}

void TfrmMain::btnDelClick() {
    QTreeWidgetItem* item = lstvCmd->currentItem();
    if (!item || !item->isSelected())
        return;
    delete item;
    // The view would make the next row current and selected, and a second click would
    // delete it too: after a delete no entry is selected.
    lstvCmd->selectionModel()->clear();
    lstvCmdSelectItem(nullptr, false);
}

void TfrmMain::edtCmdKeyPress(QChar&) {}
