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
        ResolveDevicePath(ComDeviceName(cboComN->currentIndex() + 1), Port().PortsFolder());
    if (!IsNetworkAddress(resolved))
        return true;
    const std::optional<NetworkPort> address = ParseNetworkPort(resolved);
    return !address || address->rfc2217;
}

void TfrmMain::LineBoxClick() {
    session->SetControlLines(BoxLines());
    UpdateLineControls();
}

void TfrmMain::PulseLine(ControlLine line) {
    const QCheckBox* box = line == ControlLine::Dtr ? checkDTR : chectRTS;
    if (!ChosenPortHasLines() || !box->isChecked())
        return;
    session->PulseLine(line, kPulseMs);
    UpdateLineControls();
}

void TfrmMain::SendBreak() {
    if (!ChosenPortHasLines())
        return;
    session->SendBreak(kBreakMs);
    UpdateLineControls();
}

void TfrmMain::EndLinePulses() {
    session->EndLinePulses();
}

void TfrmMain::LineChangeRefused(const RefusedChange& change) {
    // A box in the middle of its line's pulse stays as the pulse found it: the pulse's end
    // puts the line back to it.
    if (change.target != RefusedChange::Target::Break) {
        const bool dtr = change.target == RefusedChange::Target::Dtr;
        const bool pulsed = session->Pulsing() &&
                            session->PulsedLine() == (dtr ? ControlLine::Dtr : ControlLine::Rts);
        if (!pulsed) {
            QCheckBox* box = dtr ? checkDTR : chectRTS;
            const ControlLines wanted = Port().WantedControlLines();
            const QSignalBlocker quiet(box);
            box->setChecked(dtr ? wanted.dtr : wanted.rts);
        }
        session->FollowConfirmedLines(BoxLines());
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
    const bool canAct = Port().IsOpen() && hasLines;
    PulseDTR1->setEnabled(canAct && checkDTR->isChecked() && !session->Pulsing());
    PulseRTS1->setEnabled(canAct && chectRTS->isChecked() && !session->Pulsing());
    SendBreak1->setEnabled(canAct && !session->Breaking());
    RepeatEvery1->setEnabled(Port().IsOpen()); // Send's menu: a repeat needs an open port
}
