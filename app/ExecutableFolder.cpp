// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the executable's folder through /proc/self/exe.
#include "ExecutableFolder.h"

#include <QFileInfo>

QString ExecutableFolder() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath();
}
