// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version, answered before any window or display.
#pragma once

#include <optional>

// Handles the options that end the program at once. Returns the exit status when the program
// is to end (0 after --help or --version, 2 after an unknown option or argument), nothing when
// the window is to open. Qt's own options (-platform, -style, ...) are left for Qt.
std::optional<int> HandleCommandLine(int argc, char* argv[]);
