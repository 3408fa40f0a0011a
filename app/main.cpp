// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point: the application titled "Tarvex", its one window, and the guarded run.
#include "Main.h"
#include "CloseOnSignal.h"
#include "CommandLine.h"
#include "DisplayGuard.h"
#include "FileAside.h"
#include "ModalBoxes.h"
#include "SettingsFolder.h"
#include "TApplication.h"

#include <optional>

int main(int argc, char* argv[]) {
    // --help, --version and a wrong option are answered before Qt looks for a display.
    QString settingsFolder;
    if (const std::optional<int> status = HandleCommandLine(argc, argv, &settingsFolder))
        return *status;
    SetSettingsFolderOption(settingsFolder);
    // Qt's own poll-based event dispatcher: while a stream comes the session wakes the loop
    // at every frame and pacing time, and GLib's main loop costs a third more CPU for each.
    qputenv("QT_NO_GLIB", "1");
    std::optional<DisplayGuard> noDisplay(std::in_place);
    TApplication application(argc, argv);
    noDisplay.reset();
    try {
        QApplication::setApplicationName(QStringLiteral("Tarvex"));
        QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvex.Tarvex"));
        // The window closes itself through its loop; closing it must not end the run early.
        QApplication::setQuitOnLastWindowClosed(false);
        TfrmMain window;
        QObject::connect(&window, &TfrmMain::SessionEnded, &application, &QCoreApplication::quit);
        CloseOnTerminationSignals(&window);
        window.show();
        QApplication::exec();
    } catch (...) {
        ModalBoxes::ShowLastException();
    }
    // A Save as still being written ends first; its failure is said as the settings' is. A
    // termination signal from now on ends the program as it would any other.
    EndOnTerminationSignals();
    for (const auto& [path, reason] : FinishFilesAside())
        ModalBoxes::ShowAtExit(QStringLiteral("Unable to write to %1: %2").arg(path, reason));
    return ModalBoxes::ExitStatus();
}
