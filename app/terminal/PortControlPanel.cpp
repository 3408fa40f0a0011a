// The port settings row: filling the port lists, the ON/OFF toggle and reopening on a change.
#include "Main.h"

#include "DeviceNames.h"
#include "WholeNumber.h"

#include <QComboBox>
#include <QPushButton>

namespace {
void showToggle(QPushButton* button, bool on) {
    button->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    QPalette palette = button->palette();
    const QColor colour = on ? QColor(0, 128, 0) : QColor(255, 0, 0);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, colour);
    button->setPalette(palette);
}
} // namespace

void TfrmMain::FillPortLists() {
    const std::string portsFolder = port.PortsFolder();
    for (int n = 1; n <= 256; ++n) {
        const QString name = QStringLiteral("Com%1").arg(n);
        cboComN->addItem(name);
        cboAvrcom->addItem(name);
        // Which device the entry stands for, shown as the list's tooltip.
        const std::string device = ResolveDevicePath(ComDeviceName(n), portsFolder);
        cboComN->setItemData(
            n - 1, device.empty() ? QStringLiteral("(no device)") : QString::fromStdString(device),
            Qt::ToolTipRole);
    }
    cboComN->setCurrentIndex(-1);
    cboAvrcom->setCurrentIndex(-1);
    // Resolved again when chosen: a board may have been linked into ports/ since the start.
    connect(cboComN, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::string device = ResolveDevicePath(ComDeviceName(index + 1), port.PortsFolder());
        cboComN->setToolTip(index < 0        ? QString()
                            : device.empty() ? QStringLiteral("(no device)")
                                             : QString::fromStdString(device));
    });
}

void TfrmMain::cmdComClick() {
    const int baud = ParseWholeNumber(cboRate->currentText(), 9600);
    const int dataBits = ParseWholeNumber(cboN->currentText(), 8);
    const int stopBits = cboStop->currentIndex();
    const int parity = cboEven->currentIndex();
    portOpen = !portOpen;
    if (!portOpen) {
        showToggle(cmdCom, false);
        port.Close();
        return;
    }
    showToggle(cmdCom, true);
    if (!port.Open(cboComN->currentIndex() + 1, 0, uint32_t(baud), dataBits, stopBits, parity)) {
        showToggle(cmdCom, false);
        port.Close();
        portOpen = false;
    }
    lastRxTime = 0;
}

void TfrmMain::ReopenIfOn() {
    if (!portOpen)
        return;
    portOpen = false;
    cmdCom->click();
}

void TfrmMain::cboComNChange() {
    ReopenIfOn();
}
void TfrmMain::cboRateChange() {
    ReopenIfOn();
}
void TfrmMain::cboNChange() {
    ReopenIfOn();
}
void TfrmMain::cboStopChange() {
    ReopenIfOn();
}
