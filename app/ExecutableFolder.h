// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the running executable, where Pellum.cfg and ports/ live.
#pragma once

#include <QString>

// Resolved from /proc/self/exe with symbolic links followed; no trailing separator.
QString ExecutableFolder();
