// SPDX-License-Identifier: GPL-3.0-or-later
// Every message box of the program goes through here, so that tests can watch and close them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ModalBoxes {
// A box that runs its own loop while the main window stays usable; it stands over the main
// window all the same, so that a click on the window cannot hide it.
void ShowOwnerless(const QString& title, const QString& text, QMessageBox::Icon icon);
// A message titled with the application title that blocks the main window until closed.
void ShowMessage(const QString& text);
// The standard error display for an error that reached an event handler or the loop.
void ShowException(const QString& text);
// ShowException for the exception being handled; call only inside a catch block.
void ShowCurrentException();

// A box that does not wait: it is shown and the caller goes on (the receive loop keeps
// running); it closes itself when answered.
void ShowWithoutWaiting(const QString& title, const QString& text, QMessageBox::Icon icon);

// Asks for a file to write, in `folder` first, with the given name filters ("Text log (*.log)",
// ...); a file that exists is written over only when the user says so. Empty: no file chosen.
QString AskFileToWrite(const QString& title, const QString& folder, const QStringList& filters);
// Tests answer the question themselves: the path the dialog would return.
using FileChooser = std::function<QString(const QString& title, const QString& folder)>;
FileChooser SetFileChooserForTesting(FileChooser chooser);

// The window that every box belongs to; a new window shows its boxes again.
void SetMainWindow(QWidget* window);

// A box that leaves the main window usable is there so that the user can reach this control
// (the ON/OFF toggle): it stands below it instead of over it.
void KeepClear(QWidget* control);

// Closes every box that is open now, as its OK button does: the loops they run return, so
// that a closed window's loop can end.
void CloseOpenBoxes();
// The program is ending with nobody to answer: closes the open boxes and every box shown
// from now on, until a new main window is set.
void CloseEveryBox();

// Called for every box once its loop runs; a test records it and closes it.
using Observer = std::function<void(QMessageBox& box)>;
// Returns the observer it replaces, so that observers can be nested.
Observer SetObserver(Observer observer);
} // namespace ModalBoxes
