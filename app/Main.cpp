// TfrmMain: construction, start-up, the receive loop and the orderly close.
#include "Main.h"

#include "ExecutableFolder.h"
#include "ModalBoxes.h"
#include "terminal/ReceivePane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <exception>
#include <thread>

TfrmMain* frmMain = nullptr;
int32_t rxTotal = 0;
int32_t txTotal = 0;
bool portOpen = false;
int32_t languageCode = 0;

TfrmMain::TfrmMain(const WindowOptions& options)
    : exeFolder(options.exeFolder.isEmpty() ? ExecutableFolder() : options.exeFolder) {
    BuildDesign();
    NameControls();
    BindHandlers();
    pane = std::make_unique<ReceivePane>(mem);
    port.SetPortsFolder((exeFolder + QStringLiteral("/ports")).toStdString());
    ModalBoxes::SetMainWindow(this);
    FormCreate();
    if (options.startReceiveLoop)
        QTimer::singleShot(0, this, &TfrmMain::ReceiveLoop);
}

TfrmMain::~TfrmMain() {
    FormDestroy();
    // `port` is destroyed next, closing an open port; the controls go with the base window.
}

void TfrmMain::FormCreate() {
    rxTotal = 0;
    txTotal = 0;
    FillPortLists();
    const int32_t storedCount = ReadConfiguration();
    if (languageCode == 2)
        menuEnglish->trigger();
    else
        menuChinesesimple->trigger();
    if (storedCount != 0 && lstvCmd->topLevelItemCount() > 0) {
        lstvCmd->setCurrentItem(lstvCmd->topLevelItem(0));
        lstvCmdDblClick();
    }
    portOpen = false;
    // The receive loop is installed by the constructor: it starts once the event loop runs.
}

void TfrmMain::FormDestroy() {
    WriteConfiguration();
}

void TfrmMain::FormCloseQuery(bool& canClose) {
    closing = true;
    (void)canClose; // a close always proceeds
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmMain::ReceiveLoop() {
    closing = false;
    while (!closing) {
        try {
            ReceivePass();
        } catch (const std::exception& error) {
            ModalBoxes::ShowException(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            ModalBoxes::ShowException(QStringLiteral("Unknown error"));
        }
    }
    pane->Flush();
    emit ReceiveLoopEnded();
}

void TfrmMain::ShowCount(QLabel* label, int32_t count) {
    const QString text = QString::number(count);
    const bool resize = text.size() != label->text().size();
    label->setText(text);
    if (resize) // the label keeps its size while the number of digits does
        label->adjustSize();
}

void TfrmMain::ReceivePass() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    btnSend->setEnabled(port.CanSend());
    if (!port.IsOpen())
        return;
    uint8_t buffer[256];
    const uint32_t count = port.Read(buffer, sizeof buffer);
    if (count == 0)
        return;
    ShowReceived(buffer, count);
}
