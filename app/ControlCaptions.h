// SPDX-License-Identifier: GPL-3.0-or-later
// Captions of the control lines', line ends' and checks' menus and tooltips, in both languages.
#pragma once

#include "Main.h"

struct ControlCaptions {
    const char* pulse;       // item of the DTR and RTS boxes' menus
    const char* sendBreak;   // item of the ON/OFF button's menu
    const char* lineEnds[4]; // items of the ASC box's menu, by TfrmMain::LineEnd
    const char* lineEndTip;  // the ASC box's tooltip; %1 is one of lineEndNames
    const char* lineEndNames[4];
    const char* lineTip;                     // a line box's tooltip; %1 is "DTR" or "RTS"
    const char* noLinesTip;                  // the same where the port has no lines (tcp://)
    const char* comDescription;              // what the ON/OFF button does, for a screen reader
    const char* checkKinds[kCheckKinds];     // items of the ECC box's menu, by CheckKind
    const char* checkKindNames[kCheckKinds]; // the same, short, for the tip and the name
    const char* checkTip;                    // the ECC box's tooltip; %1 is a checkKindName
    const char* checkName;                   // its name for a screen reader; %1 the same
};

const ControlCaptions& ControlCaptionsFor(Language language);
// " - NAME" for a settings folder given on the command line; empty without one.
QString SettingsFolderSuffix();
