// SPDX-License-Identifier: GPL-3.0-or-later
// The receive pane's own tools: arrival times, find, saving what it shows, and its font size.
#include "Main.h"

#include "FileAside.h"
#include "FindBar.h"
#include "ModalBoxes.h"
#include "ReceiveMemo.h"
#include "WindowThreadCall.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

void TfrmMain::menuArrivalTimesClick() {
    pane->Flush(); // lines already waiting keep the look they came with
    pane->ShowArrivalTimes(menuArrivalTimes->isChecked());
}

void TfrmMain::menuAnsiColoursClick() {
    // Lines already waiting keep the look they came with; from here on, the new choice.
    pane->Flush();
    EndColours();
}

void TfrmMain::EndColours() {
    session->Stream().EndColours();
}

void TfrmMain::menuFindClick() {
    ShownFindBar()->Open();
}

void TfrmMain::menuSavePaneClick() {
    const bool english = languageCode == English;
    ModalBoxes::AskFileToWrite(
        english ? QStringLiteral("Save as") : QStringLiteral("另存为"), logFolder,
        {english ? QStringLiteral("Text (*.txt *.log)") : QStringLiteral("文本 (*.txt *.log)"),
         english ? QStringLiteral("All files (*)") : QStringLiteral("所有文件 (*)")},
        [this](const QString& path) { SavePaneTo(path); });
}

void TfrmMain::SavePaneTo(const QString& path) {
    logFolder = QFileInfo(path).absolutePath();
    ConfigurationChanged(); // the folder is kept
    pane->Flush();
    // What copying the whole pane gives: the data's own line breaks, not the pane's wraps. The
    // text is joined on the writer's thread from a copy of the pane's lines, which shares
    // their blocks with the pane. A disk is done within the bound; a network folder that
    // hangs is left to finish, and its failure still comes as a box.
    const LineStore lines = ShownPane()->Store();
    const std::optional<QString> failure = SaveFileAside(
        path, [lines] { return ReceiveMemo::JoinedText(lines).toUtf8(); }, kSaveWait,
        [path](const QString& reason) {
            CallOnWindowThread([path, reason] {
                ModalBoxes::ShowWithoutWaiting(
                    QApplication::applicationName(),
                    QStringLiteral("Unable to write to %1: %2").arg(path, reason),
                    QMessageBox::Information);
            });
        });
    if (failure && !failure->isEmpty())
        ModalBoxes::ShowMessage(QStringLiteral("Unable to write to %1: %2").arg(path, *failure));
}

void TfrmMain::ShowPaneMenu(const QPoint& where) {
    ReceiveMemo* const shown = ShownPane();
    QMenu* menu = shown->CreateContextMenu(this);
    menu->addSeparator();
    menu->addAction(menuTerminalView);
    menu->addAction(menuFind);
    menu->addAction(menuArrivalTimes);
    menu->addAction(menuAnsiColours);
    menu->addAction(menuHexWithText);
    menu->addAction(menuLineEndsOnly);
    menu->addAction(menuRowsAtPause);
    menu->addAction(menuShowSent);
    menu->addAction(menuSavePane);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The Menu key asks at the caret, which may be scrolled out of view: the menu then opens
    // in the middle of the pane.
    const QRect view = shown->viewport()->rect();
    const QPoint at = view.contains(where) ? where : view.center();
    menu->popup(shown->viewport()->mapToGlobal(at));
}

void TfrmMain::PaneFontSizeChanged(int pixels) {
    // At another size the rulers' numbers would stand beside the wrong columns and rows.
    const bool designSize = pixels == kPaneFontSize && !TerminalViewOn();
    Memo2->setVisible(designSize);
    Memo1->setVisible(designSize);
}
