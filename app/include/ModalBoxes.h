// SPDX-License-Identifier: GPL-3.0-or-later
// Every message box of the program goes through here, so that tests can watch and close them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ModalBoxes {
// None of these waits for an answer: the box is shown and the caller goes on, so that the
// window's loop (and the pane) keeps running.

// A box that leaves the main window usable; it stands over the main window all the same, so
// that a click on the window cannot hide it.
void ShowOwnerless(const QString& title, const QString& text, QMessageBox::Icon icon);
// As ShowOwnerless, where nothing needs to stay clear of it.
void ShowWithoutWaiting(const QString& title, const QString& text, QMessageBox::Icon icon);
// A message titled with the application title that takes the main window's input until closed.
void ShowMessage(const QString& text);
// The standard error display for an error that reached an event handler or the loop.
void ShowException(const QString& text);
// ShowException for the exception being handled; call only inside a catch block.
void ShowCurrentException();
// For an exception that ended the program's run, when no loop is left: the box waits in a
// loop of its own. Call only inside a catch block.
void ShowLastException();
// For a failure met once the window's loop has ended (the settings could not be written at
// the close, a Save as that failed as the program ended): said on stderr, then in a box that
// waits in a loop of its own, and the program ends with status 1 (ExitStatus). Window
// thread only, after its loop has ended: no port is read and no window is left to answer, so
// the wait is the user's, as long as the user takes to click OK; a termination signal closes
// the box at once (and, once every box closes at once, none is shown: stderr only). Nothing
// here waits for a device, a server or a disk.
void ShowAtExit(const QString& text);
// 1 once ShowAtExit said something, else 0: what the program ends with.
int ExitStatus();

// Asks for a file to write, in `folder` first, with the given name filters ("Text log (*.log)",
// ...); a file that exists is written over only when the user says so. `chosen` is called
// with the path once the user picks one, and not at all when the dialog is cancelled or closed.
void AskFileToWrite(const QString& title, const QString& folder, const QStringList& filters,
                    std::function<void(const QString& path)> chosen);
// Asks for a line of text in a small dialog, `initial` typed in. OK checks it with `refusal`,
// which says what is wrong with it (empty: nothing); a refused text keeps the dialog open
// with the reason under the field. `accepted` is called with a text that passed, and not at
// all when the dialog is cancelled or closed. Asked again, the open one comes to the front.
void AskText(const QString& title, const QString& label, const QString& initial,
             std::function<QString(const QString& text)> refusal,
             std::function<void(const QString& text)> accepted);
// Asks for an existing file to read, in `folder` first, as AskFileToWrite asks (shown, not
// waited for): `chosen` is called with its path once the user picks one.
void AskFileToRead(const QString& title, const QString& folder,
                   std::function<void(const QString& path)> chosen);
// Tests answer either question themselves: the path the dialog would return (empty: cancelled).
using FileChooser = std::function<QString(const QString& title, const QString& folder)>;
FileChooser SetFileChooserForTesting(FileChooser chooser);

// A box with this title and text is on screen now.
bool IsShowing(const QString& title, const QString& text);

// The window that every box belongs to; a new window shows its boxes again.
void SetMainWindow(QWidget* window);

// A box that leaves the main window usable is there so that the user can reach this control
// (the ON/OFF toggle): it stands below it instead of over it.
void KeepClear(QWidget* control);

// Closes every box and dialog that is open now, as OK and Cancel do.
void CloseOpenBoxes();
// The program is ending with nobody to answer: closes the open boxes and every box shown
// from now on, until a new main window is set.
void CloseEveryBox();

// Called for every box as it is shown; a test records it and closes it.
using Observer = std::function<void(QMessageBox& box)>;
// Returns the observer it replaces, so that observers can be nested.
Observer SetObserver(Observer observer);
} // namespace ModalBoxes
