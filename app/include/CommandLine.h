// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version, answered before any window or display,
// and --settings, the folder of Pellum.cfg and ports/.
#pragma once

#include <QString>
#include <optional>

// Handles the options that end the program at once. Returns the exit status when the program
// is to end (0 after --help or --version, 2 after an unknown option or argument), nothing when
// the window is to open. Qt's own options (-platform, -style, ...) are left for Qt.
// With --settings DIR, `settingsFolder` receives DIR as an absolute path; DIR and DIR/ports
// are made when missing (status 1 when that fails).
std::optional<int> HandleCommandLine(int argc, char* argv[], QString* settingsFolder = nullptr);
