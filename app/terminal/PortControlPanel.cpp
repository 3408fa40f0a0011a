// The port settings row: filling the port lists, the ON/OFF toggle and reopening on a change.
#include "Main.h"

#include "DeviceNames.h"
#include "Palette.h"
#include "WholeNumber.h"

#include <QComboBox>
#include <QPushButton>

namespace {
void showToggle(QPushButton* button, bool on) {
    button->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SetRoleColour(button, {QPalette::ButtonText}, on ? QColor(0, 128, 0) : QColor(255, 0, 0));
}

QString deviceText(const std::string& device) {
    return device.empty() ? QStringLiteral("(no device)") : QString::fromStdString(device);
}
} // namespace

void TfrmMain::FillPortLists() {
    const std::string portsFolder = port.PortsFolder();
    for (int n = 1; n <= kPortNames; ++n) {
        const QString name = QStringLiteral("Com%1").arg(n);
        cboComN->addItem(name);
        cboAvrcom->addItem(name);
        // Which device the entry stands for, shown as the list's tooltip.
        cboComN->setItemData(n - 1, deviceText(ResolveDevicePath(ComDeviceName(n), portsFolder)),
                             Qt::ToolTipRole);
    }
    cboComN->setCurrentIndex(-1);
    cboAvrcom->setCurrentIndex(-1);
    // Resolved again when chosen: a board may have been linked into ports/ since the start.
    connect(cboComN, &QComboBox::currentIndexChanged, this, [this](int index) {
        cboComN->setToolTip(index < 0 ? QString()
                                      : deviceText(ResolveDevicePath(ComDeviceName(index + 1),
                                                                     port.PortsFolder())));
    });
}

void TfrmMain::cmdComClick() {
    SwitchPort(!portOpen);
}

void TfrmMain::SwitchPort(bool on) {
    const int baud = ParseWholeNumber(cboRate->currentText(), 9600);
    const int dataBits = ParseWholeNumber(cboN->currentText(), 8);
    const int stopBits = cboStop->currentIndex();
    const int parity = cboEven->currentIndex();
    portOpen = on;
    if (!portOpen) {
        showToggle(cmdCom, false);
        port.Close();
        return;
    }
    // ON shows while the port opens, and stays ON behind an error box until it closes.
    showToggle(cmdCom, true);
    if (!port.Open(cboComN->currentIndex() + 1, 0, uint32_t(baud), dataBits, stopBits, parity)) {
        showToggle(cmdCom, false);
        port.Close();
        portOpen = false;
    }
    lastRxTime = 0;
}

void TfrmMain::PortSettingChange() {
    if (portOpen)
        SwitchPort(true);
}
