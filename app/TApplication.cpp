// Catches exceptions at the one place every event passes, since Qt lets none through its loop.
#include "TApplication.h"

#include "ModalBoxes.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ModalBoxes::ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ModalBoxes::ShowException(QStringLiteral("Unknown error"));
    }
    return false;
}
