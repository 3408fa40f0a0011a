// Entry point: the application titled "Tarvex", its one window, and the guarded run.
#include "Main.h"
#include "ModalBoxes.h"
#include "TApplication.h"

#include <exception>

int main(int argc, char* argv[]) {
    // Qt's own poll-based event dispatcher: the receive loop processes events 200 times a
    // second, and GLib's main loop costs a third more CPU for each of those passes.
    qputenv("QT_NO_GLIB", "1");
    TApplication application(argc, argv);
    try {
        QApplication::setApplicationName(QStringLiteral("Tarvex"));
        // The window closes itself through its loop; closing it must not end the run early.
        QApplication::setQuitOnLastWindowClosed(false);
        frmMain = new TfrmMain;
        QObject::connect(frmMain, &TfrmMain::ReceiveLoopEnded, &application,
                         &QCoreApplication::quit);
        frmMain->show();
        QApplication::exec();
        delete frmMain;
        frmMain = nullptr;
    } catch (const std::exception& error) {
        ModalBoxes::ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ModalBoxes::ShowException(QStringLiteral("Unknown error"));
    }
    return 0;
}
