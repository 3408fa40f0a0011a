// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort's control lines: DTR and RTS as the window wants them, and the break.
#include "ComPort.h"

#include "PortReader.h"
#include "PortTransport.h"

bool TComPort::SetControlLines(ControlLines lines) {
    wantedLines = lines;
    if (!hPort || PutControlLines())
        return true;
    ReportFailure();
    return false;
}

bool TComPort::PutControlLines() {
    const std::pair<ControlLine, bool ControlLines::*> lines[] = {
        {ControlLine::Dtr, &ControlLines::dtr}, {ControlLine::Rts, &ControlLines::rts}};
    for (const auto& [line, member] : lines) {
        const bool wanted = wantedLines.*member;
        if (appliedLines.*member == wanted)
            continue;
        bool changed;
        {
            const std::lock_guard lock(transportLock);
            changed = hPort->SetControlLine(line, wanted);
        }
        // A network port read the socket while it waited for the server's answer.
        if (reader)
            reader->Nudge();
        if (!changed)
            return false;
        appliedLines.*member = wanted;
    }
    return true;
}

bool TComPort::SetBreak(bool on) {
    if (!hPort)
        return false;
    bool set;
    {
        const std::lock_guard lock(transportLock);
        set = hPort->SetBreak(on);
    }
    if (reader)
        reader->Nudge();
    if (!set) {
        ReportFailure();
        return false;
    }
    breakOn = on;
    return true;
}

void TComPort::TakeBack(const std::vector<RefusedChange>& refused) {
    // Each change the far end refused after its call returned. Once no other change of that
    // line waits for its answer, the line is as the far end last confirmed it, and what the
    // window wants (and shows) follows it; while one waits, its answer decides.
    for (const RefusedChange& change : refused) {
        if (change.settled) {
            if (change.target == RefusedChange::Target::Break) {
                breakOn = change.confirmed;
            } else {
                const bool dtr = change.target == RefusedChange::Target::Dtr;
                bool ControlLines::*member = dtr ? &ControlLines::dtr : &ControlLines::rts;
                appliedLines.*member = change.confirmed;
                wantedLines.*member = change.confirmed;
            }
        }
        SetLastSystemFailure(change.failure.call, change.failure.error, change.failure.detail);
        ReportFailure();
        if (refusedHandler && hPort && change.settled)
            refusedHandler(change);
        if (!hPort)
            return;
    }
}
