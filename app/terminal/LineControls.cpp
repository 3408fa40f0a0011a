// SPDX-License-Identifier: GPL-3.0-or-later
// The control lines: the DTR and RTS boxes drive their lines, their menus pulse them, the
// ON/OFF button's menu sends a break. Pulses and breaks are timed by the event loop, so the
// window goes on answering while a line is down.
#include "Main.h"

#include "ControlCaptions.h"
#include "DeviceNames.h"
#include "NetworkPort.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

ControlLines TfrmMain::BoxLines() const {
    return {checkDTR->isChecked(), chectRTS->isChecked()};
}

bool TfrmMain::ChosenPortHasLines() const {
    const std::string resolved =
        ResolveDevicePath(ComDeviceName(cboComN->currentIndex() + 1), port.PortsFolder());
    if (!IsNetworkAddress(resolved))
        return true;
    const std::optional<NetworkPort> address = ParseNetworkPort(resolved);
    return !address || address->rfc2217;
}

void TfrmMain::LineBoxClick() {
    ControlLines lines = BoxLines();
    // A line in the middle of a pulse stays down until the pulse ends.
    if (pulseEnd.isActive())
        (pulsedLine == ControlLine::Dtr ? lines.dtr : lines.rts) = false;
    port.SetControlLines(lines);
    UpdateLineControls();
}

void TfrmMain::PulseLine(ControlLine line) {
    const QCheckBox* box = line == ControlLine::Dtr ? checkDTR : chectRTS;
    if (!port.IsOpen() || !ChosenPortHasLines() || !box->isChecked() || pulseEnd.isActive())
        return;
    ControlLines lines = BoxLines();
    (line == ControlLine::Dtr ? lines.dtr : lines.rts) = false;
    pulsedLine = line;
    if (port.SetControlLines(lines))
        pulseEnd.start(kPulseMs);
    else
        port.SetControlLines(BoxLines()); // kept for the next switch-on, not the pulse
    UpdateLineControls();
}

void TfrmMain::SendBreak() {
    if (!port.IsOpen() || !ChosenPortHasLines() || breakEnd.isActive())
        return;
    if (port.SetBreak(true))
        breakEnd.start(kBreakMs);
    UpdateLineControls();
}

void TfrmMain::EndLinePulses() {
    breakEnd.stop(); // the port's close ends a break still on
    if (pulseEnd.isActive()) {
        pulseEnd.stop();
        port.Close(); // the line comes back with the next open, as its box says
        port.SetControlLines(BoxLines());
    }
}

void TfrmMain::LineChangeRefused(const RefusedChange& change) {
    // A box in the middle of its line's pulse stays as the pulse found it: the pulse's end
    // puts the line back to it.
    if (change.target != RefusedChange::Target::Break) {
        const bool dtr = change.target == RefusedChange::Target::Dtr;
        const bool pulsed =
            pulseEnd.isActive() && pulsedLine == (dtr ? ControlLine::Dtr : ControlLine::Rts);
        if (!pulsed) {
            QCheckBox* box = dtr ? checkDTR : chectRTS;
            const ControlLines wanted = port.WantedControlLines();
            const QSignalBlocker quiet(box);
            box->setChecked(dtr ? wanted.dtr : wanted.rts);
        }
    }
    UpdateLineControls();
}

void TfrmMain::UpdateLineControls() {
    const ControlCaptions& captions = ControlCaptionsFor(languageCode);
    const bool hasLines = ChosenPortHasLines();
    const QString tip = QString::fromUtf8(hasLines ? captions.lineTip : captions.noLinesTip);
    for (QCheckBox* box : {checkDTR, chectRTS}) {
        box->setToolTip(tip.arg(box->text()));
        box->setAccessibleDescription(box->toolTip());
    }
    const bool canAct = port.IsOpen() && hasLines;
    PulseDTR1->setEnabled(canAct && checkDTR->isChecked() && !pulseEnd.isActive());
    PulseRTS1->setEnabled(canAct && chectRTS->isChecked() && !pulseEnd.isActive());
    SendBreak1->setEnabled(canAct && !breakEnd.isActive());
    RepeatEvery1->setEnabled(port.IsOpen()); // Send's menu: a repeat needs an open port
}
