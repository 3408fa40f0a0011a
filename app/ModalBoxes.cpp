// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the program's message boxes and file dialogs without a loop of their own, and reports
// each box to an observer.
#include "ModalBoxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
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
QList<QPointer<QMessageBox>> openBoxes; // every box on screen now, latest last
QList<QPointer<QDialog>> openDialogs;   // file dialogs on screen now
bool closingAll = false;                // each box shown from now on closes at once

// Every box stands over the main window, centred on it; a box at start-up brings the window
// on screen first, or the box would stand alone where a click on the window hides it.
QWidget* ownerOnScreen() {
    if (mainWindow && !mainWindow->isVisible() && !closingAll)
        mainWindow->show();
    return mainWindow;
}

// Centred on the main window, but below the control it must leave clear when centring would
// hide it. A window manager frames the box once it is on screen, and its title bar goes above
// where the box was put: the room for it is left too, as tall as the main window's own.
void placeClearOf(QMessageBox& box) {
    if (!keptClear || !keptClear->isVisible())
        return;
    const QRect control(keptClear->mapToGlobal(QPoint(0, 0)), keptClear->size());
    int titleBar = box.geometry().top() - box.frameGeometry().top();
    if (titleBar == 0 && mainWindow)
        titleBar = mainWindow->geometry().top() - mainWindow->frameGeometry().top();
    QRect inside = box.geometry();
    if (!inside.adjusted(0, -titleBar, 0, 0).intersects(control))
        return;
    inside.moveTop(control.bottom() + 1 + kClearance + titleBar);
    box.setGeometry(inside);
}

// A window manager may place a box itself once it is on screen, and frames it: each move
// until it is framed is checked again, so that where it finally stands leaves the control
// clear. From then on the user may move it anywhere.
class ClearOfControl : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Show) {
            auto& box = *static_cast<QMessageBox*>(watched);
            placeClearOf(box);
            if (box.frameGeometry().top() < box.geometry().top())
                deleteLater(); // framed and placed
        }
        return false;
    }
};

// The one way a box opens: shown, and the caller goes on at once (the window's loop, and with
// it the pane, keeps running); it deletes itself when answered.
void show(const QString& title, const QString& text, QMessageBox::Icon icon,
          Qt::WindowModality modality, bool clearOfControl) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, ownerOnScreen());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(modality);
    box->show();
    if (clearOfControl) {
        placeClearOf(*box);
        box->installEventFilter(new ClearOfControl(box));
    }
    if (closingAll) {
        box->done(QMessageBox::Ok);
        return;
    }
    openBoxes.removeAll(nullptr);
    openBoxes.append(box);
    QPointer<QMessageBox> guard(box);
    if (observer)
        observer(*box);
    if (guard && !guard->isVisible())
        guard->deleteLater(); // answered by the observer already
}
// One dialog for each question: asked again, the open one comes to the front.
bool raiseOpenDialog(const QString& title) {
    for (const QPointer<QDialog>& open : std::as_const(openDialogs))
        if (open && open->isVisible() && open->windowTitle() == title) {
            open->raise();
            open->activateWindow();
            return true;
        }
    return false;
}
} // namespace

bool IsShowing(const QString& title, const QString& text) {
    for (const QPointer<QMessageBox>& box : std::as_const(openBoxes))
        if (box && box->isVisible() && box->windowTitle() == title && box->text() == text)
            return true;
    return false;
}

void ShowOwnerless(const QString& title, const QString& text, QMessageBox::Icon icon) {
    show(title, text, icon, Qt::NonModal, true);
}

void ShowWithoutWaiting(const QString& title, const QString& text, QMessageBox::Icon icon) {
    show(title, text, icon, Qt::NonModal, false);
}

void ShowMessage(const QString& text) {
    show(QApplication::applicationName(), text, QMessageBox::NoIcon, Qt::ApplicationModal, false);
}

void ShowException(const QString& text) {
    show(QApplication::applicationName(), text, QMessageBox::Critical, Qt::ApplicationModal, false);
}

namespace {
QString currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
} // namespace

void ShowCurrentException() {
    ShowException(currentExceptionText());
}

namespace {
bool saidAtExit = false;

// Window thread, after the window's loop has ended and the port is closed: no reading or
// window is left to stop. The box's own loop waits for the user's OK, however long that takes;
// a termination signal closes it at once (it is one of the open boxes meanwhile).
void waitForOk(const QString& text) {
    if (closingAll)
        return;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    QTimer::singleShot(0, &box, [&box] {
        if (observer)
            observer(box);
    });
    // A termination signal meanwhile closes it as it closes every other box.
    openBoxes.removeAll(nullptr);
    openBoxes.append(&box);
    box.exec();
    openBoxes.removeAll(&box);
}
} // namespace

void ShowLastException() {
    waitForOk(currentExceptionText());
}

void ShowAtExit(const QString& text) {
    saidAtExit = true;
    fprintf(stderr, "tarvex: %s\n", text.toLocal8Bit().constData());
    fflush(stderr);
    waitForOk(text);
}

int ExitStatus() {
    return saidAtExit ? 1 : 0;
}

namespace {
// The one way a file dialog opens: shown, not waited for; `chosen` is told the path picked.
// Returns the dialog, or null when the question was answered otherwise or is open already.
QFileDialog* askFile(const QString& title, const QString& folder,
                     std::function<void(const QString& path)>& chosen) {
    if (fileChooser) {
        const QString path = fileChooser(title, folder);
        if (!path.isEmpty())
            chosen(path);
        return nullptr;
    }
    if (closingAll)
        return nullptr;
    if (raiseOpenDialog(title))
        return nullptr;
    auto* dialog = new QFileDialog(ownerOnScreen(), title, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog: it belongs to the window and closes with it, so the answer never
    // reaches a window that is gone.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
            openDialogs.removeAll(dialog);
            if (result == QDialog::Accepted && !closingAll && !dialog->selectedFiles().isEmpty())
                chosen(dialog->selectedFiles().constFirst());
        });
    openDialogs.removeAll(nullptr);
    openDialogs.append(dialog);
    // Not modal: the window, its close button included, stays usable while it is open.
    dialog->setWindowModality(Qt::NonModal);
    return dialog;
}
} // namespace

void AskFileToWrite(const QString& title, const QString& folder, const QStringList& filters,
                    std::function<void(const QString& path)> chosen) {
    QFileDialog* const dialog = askFile(title, folder, chosen);
    if (!dialog)
        return;
    // Qt's own dialog asks before writing over a file.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    // A name typed without an ending takes the chosen filter's first one ("log", "bin").
    auto suffixOf = [](const QString& filter) {
        const QRegularExpressionMatch ending =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        return ending.hasMatch() ? ending.captured(1) : QString();
    };
    dialog->setDefaultSuffix(suffixOf(filters.value(0)));
    QObject::connect(
        dialog, &QFileDialog::filterSelected, dialog,
        [dialog, suffixOf](const QString& filter) { dialog->setDefaultSuffix(suffixOf(filter)); });
    dialog->show();
}

void AskFileToRead(const QString& title, const QString& folder,
                   std::function<void(const QString& path)> chosen) {
    QFileDialog* const dialog = askFile(title, folder, chosen);
    if (!dialog)
        return;
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->show();
}

void AskText(const QString& title, const QString& label, const QString& initial,
             std::function<QString(const QString& text)> refusal,
             std::function<void(const QString& text)> accepted) {
    if (closingAll)
        return;
    if (raiseOpenDialog(title))
        return;
    auto* dialog = new QDialog(ownerOnScreen());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* question = new QLabel(label, dialog);
    question->setTextFormat(Qt::PlainText);
    auto* field = new QLineEdit(initial, dialog);
    field->setObjectName(QStringLiteral("answer"));
    question->setBuddy(field);
    auto* reason = new QLabel(dialog);
    reason->setObjectName(QStringLiteral("refusal"));
    reason->setTextFormat(Qt::PlainText);
    reason->setStyleSheet(QStringLiteral("color: #b00000"));
    reason->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(question);
    layout->addWidget(field);
    layout->addWidget(reason);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                     [dialog, field, reason, refusal = std::move(refusal)] {
                         const QString why = refusal ? refusal(field->text()) : QString();
                         if (why.isEmpty()) {
                             dialog->accept();
                             return;
                         }
                         reason->setText(why);
                         reason->show();
                         // A screen reader hears why, where the user types again.
                         field->setAccessibleDescription(why);
                         field->setFocus();
                         field->selectAll();
                     });
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, field, accepted = std::move(accepted)](int result) {
                         openDialogs.removeAll(dialog);
                         if (result == QDialog::Accepted && !closingAll)
                             accepted(field->text());
                     });
    openDialogs.removeAll(nullptr);
    openDialogs.append(dialog);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    field->setFocus();
    field->selectAll();
}

FileChooser SetFileChooserForTesting(FileChooser chooser) {
    return std::exchange(fileChooser, std::move(chooser));
}

void SetMainWindow(QWidget* window) {
    mainWindow = window;
    closingAll = false;
}

void KeepClear(QWidget* control) {
    keptClear = control;
}

void CloseOpenBoxes() {
    const QList<QPointer<QMessageBox>> boxes = std::exchange(openBoxes, {});
    for (const QPointer<QMessageBox>& box : boxes)
        if (box)
            box->done(QMessageBox::Ok);
    const QList<QPointer<QDialog>> dialogs = std::exchange(openDialogs, {});
    for (const QPointer<QDialog>& dialog : dialogs)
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
