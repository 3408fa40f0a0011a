// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the folder of Pellum.cfg and ports/, and the file to start from.
#include "SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <unistd.h>

namespace {
// A folder stored in folderOption wins outright; otherwise write access to the executable's folder
// decides between that folder and a per-user one. SettingsFolder gathers these facts from the
// system, and ChooseSettingsFolder decides from its arguments alone. The option is shared by the
// whole process, so set it before asking for a folder or a starting file.
const QString kConfigName = QStringLiteral("Pellum.cfg");
QString folderOption; // --settings
} // namespace

void SetSettingsFolderOption(const QString& folder) {
    folderOption = folder;
}

QString SettingsFolderOption() {
    return folderOption;
}

QString ChooseSettingsFolder(const QString& exeFolder, bool exeFolderWritable,
                             const QString& xdgConfigHome, const QString& home) {
    if (exeFolderWritable)
        return exeFolder;
    const QString base =
        QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : home + QStringLiteral("/.config");
    // With home "/home/u" and a relative "cfg" as xdgConfigHome, this gives
    // "/home/u/.config/tarvex".
    return QDir::cleanPath(base + QStringLiteral("/tarvex"));
}

QString SettingsFolder(const QString& exeFolder) {
    if (!folderOption.isEmpty())
        return folderOption;
    const bool writable = access(QFile::encodeName(exeFolder).constData(), W_OK) == 0;
    return ChooseSettingsFolder(exeFolder, writable, qEnvironmentVariable("XDG_CONFIG_HOME"),
                                QDir::homePath());
}

QString StartingConfiguration(const QString& settingsFolder, const QString& exeFolder) {
    // A folder given for one board starts from nothing but its own file.
    const bool given = !folderOption.isEmpty() && settingsFolder == folderOption;
    // Order matters: a file in the settings folder hides the one beside the executable.
    for (const QString& folder :
         given ? QStringList{settingsFolder} : QStringList{settingsFolder, exeFolder}) {
        const QString path = folder + QLatin1Char('/') + kConfigName;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}
