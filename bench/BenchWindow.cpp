// Sets up the window and board for a benchmark.
#include "BenchWindow.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

BenchWindow::BenchWindow(int baud) {
    QFile config(folder.path() + "/Pellum.cfg");
    config.open(QIODevice::WriteOnly);
    config.write("[SYSTEM]\nLanguage=2\nBaudRate=" + QByteArray::number(baud) + "\n");
    config.close();
    std::string error;
    if (!board.Open((folder.path() + "/ports").toStdString(), "COM1", error))
        throw std::runtime_error(error);
    window = std::make_unique<TfrmMain>(WindowOptions{folder.path(), false});
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        throw std::runtime_error("the window was never shown");
}

BenchWindow::~BenchWindow() {
    window.reset();
}
