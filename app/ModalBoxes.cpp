// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the program's message boxes, owned or ownerless, and reports each to an observer.
#include "ModalBoxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <exception>
#include <utility>

namespace ModalBoxes {
namespace {
// Pixels between a box moved out of the way and the control it leaves clear.
constexpr int kClearance = 8;
QPointer<QWidget> mainWindow;
QPointer<QWidget> keptClear; // the control a box that leaves the window usable never hides
Observer observer;
FileChooser fileChooser;
QList<QPointer<QMessageBox>> openBoxes; // every box whose loop runs now, innermost last
QList<QPointer<QDialog>> openDialogs;   // file dialogs whose loop runs now
bool closingAll = false;                // each box shown from now on closes at once

// Keeps `box` in the list of open boxes while its loop runs.
struct OpenBox {
    explicit OpenBox(QMessageBox& box) { openBoxes.append(&box); }
    ~OpenBox() { openBoxes.removeLast(); }
};

void announce(QMessageBox& box) {
    if (!observer && !closingAll)
        return;
    QPointer<QMessageBox> guard(&box);
    QTimer::singleShot(0, &box, [guard] {
        if (guard && observer)
            observer(*guard);
        if (guard && closingAll)
            guard->done(QMessageBox::Ok);
    });
}

// Every box stands over the main window, centred on it; a box at start-up brings the window
// on screen first, or the box would stand alone where a click on the window hides it.
QWidget* ownerOnScreen() {
    if (mainWindow && !mainWindow->isVisible() && !closingAll)
        mainWindow->show();
    return mainWindow;
}

// Centred on the main window, but below the control it must leave clear when centring would
// hide it.
void placeClearOf(QMessageBox& box) {
    if (!keptClear || !keptClear->isVisible())
        return;
    const QRect control(keptClear->mapToGlobal(QPoint(0, 0)), keptClear->size());
    QRect frame = box.frameGeometry();
    if (!frame.intersects(control))
        return;
    frame.moveTop(control.bottom() + 1 + kClearance);
    box.move(frame.topLeft());
}

void runBlocking(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, ownerOnScreen());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    const OpenBox open(box);
    announce(box);
    box.exec();
}
} // namespace

void ShowOwnerless(const QString& title, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, ownerOnScreen());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    placeClearOf(box);
    const OpenBox open(box);
    announce(box);
    loop.exec();
}

void ShowWithoutWaiting(const QString& title, const QString& text, QMessageBox::Icon icon) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, ownerOnScreen());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->show();
    placeClearOf(*box);
    if (closingAll) {
        box->done(QMessageBox::Ok);
        return;
    }
    announce(*box);
}

QString AskFileToWrite(const QString& title, const QString& folder, const QStringList& filters) {
    if (fileChooser)
        return fileChooser(title, folder);
    if (closingAll)
        return {};
    QFileDialog dialog(ownerOnScreen(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // A name typed without an ending takes the chosen filter's first one ("log", "bin").
    auto suffixOf = [](const QString& filter) {
        const QRegularExpressionMatch ending =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        return ending.hasMatch() ? ending.captured(1) : QString();
    };
    dialog.setDefaultSuffix(suffixOf(filters.value(0)));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    // Qt's own dialog: it asks before writing over a file, and closes with the window.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    openDialogs.append(&dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    openDialogs.removeAll(&dialog);
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

FileChooser SetFileChooserForTesting(FileChooser chooser) {
    return std::exchange(fileChooser, std::move(chooser));
}

void ShowMessage(const QString& text) {
    runBlocking(QMessageBox::NoIcon, text);
}

void ShowException(const QString& text) {
    runBlocking(QMessageBox::Critical, text);
}

void ShowCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void SetMainWindow(QWidget* window) {
    mainWindow = window;
    closingAll = false;
}

void KeepClear(QWidget* control) {
    keptClear = control;
}

void CloseOpenBoxes() {
    for (const QPointer<QMessageBox>& box : openBoxes)
        if (box)
            box->done(QMessageBox::Ok);
    for (const QPointer<QDialog>& dialog : openDialogs)
        if (dialog)
            dialog->reject();
}

void CloseEveryBox() {
    closingAll = true;
    CloseOpenBoxes();
}

Observer SetObserver(Observer newObserver) {
    return std::exchange(observer, std::move(newObserver));
}
} // namespace ModalBoxes
