// SPDX-License-Identifier: GPL-3.0-or-later
// Where Pellum.cfg and ports/ live: beside the executable when its folder is writable (a build
// tree, an unpacked folder), else in the user's configuration folder (an installed copy).
#pragma once

#include <QString>

// The choice itself, from what it rests on. An empty or relative `xdgConfigHome` counts as
// unset (the XDG rule), and then `home`/.config is used.
QString ChooseSettingsFolder(const QString& exeFolder, bool exeFolderWritable,
                             const QString& xdgConfigHome, const QString& home);

// The folder given on the command line (--settings DIR): it replaces the choice below for
// this process, and only its own Pellum.cfg is read. Empty: none given.
void SetSettingsFolderOption(const QString& folder);
QString SettingsFolderOption();

// The choice for this process: tests the executable's folder for writing and reads
// XDG_CONFIG_HOME and HOME. Creates nothing.
QString SettingsFolder(const QString& exeFolder);

// The Pellum.cfg to read at start: the settings folder's, or, while that does not exist yet,
// the one beside the executable as a starting point (as Windows redirects a program's writes
// out of its install folder). Empty when there is neither.
QString StartingConfiguration(const QString& settingsFolder, const QString& exeFolder);
