// SPDX-License-Identifier: GPL-3.0-or-later
// Sets up the window and board for a benchmark.
#include "BenchWindow.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

// Puts the settings file and the COM1 entry into the temporary folder before building the window,
// then waits for its exposure; a board, server or window that fails to come up throws.
BenchWindow::BenchWindow(int baud, bool network) {
    QFile config(folder.path() + "/Pellum.cfg");
    config.open(QIODevice::WriteOnly);
    config.write("[SYSTEM]\nLanguage=2\nBaudRate=" + QByteArray::number(baud) + "\n");
    config.close();
    std::string error;
    const QString ports = folder.path() + "/ports";
    if (!board.Open(ports.toStdString(), "COM1", error))
        throw std::runtime_error(error);
    if (network) {
        server = std::make_unique<Ser2Net>(QFileInfo(ports + "/COM1").symLinkTarget());
        if (!server->isRunning())
            throw std::runtime_error("ser2net did not start");
        // COM1 is still a link to the board's end here: opening it for writing without this
        // removal would follow the link.
        QFile::remove(ports + "/COM1");
        QFile entry(ports + "/COM1");
        entry.open(QIODevice::WriteOnly);
        entry.write(server->rfc2217Address().toUtf8() + "\n");
    }
    window = std::make_unique<TfrmMain>(WindowOptions{folder.path(), false});
    seen = std::make_unique<WindowUnderTest>(*window);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        throw std::runtime_error("the window was never shown");
}

BenchWindow::~BenchWindow() {
    // Members are destroyed in reverse order, so without this `seen` would go before the window it
    // was built on.
    window.reset();
}
