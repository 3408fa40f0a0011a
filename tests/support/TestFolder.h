// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary executable folder of a test's own, for Pellum.cfg and ports/.
#pragma once

#include <QTemporaryDir>

struct TestFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString ports() const { return dir.path() + QStringLiteral("/ports"); }
    QString config() const { return dir.path() + QStringLiteral("/Pellum.cfg"); }
};
