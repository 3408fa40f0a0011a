// SPDX-License-Identifier: GPL-3.0-or-later
// A port object whose COM name is linked to a pseudo-terminal in a test's own ports folder,
// recording each failure the port reports.
#pragma once

#include "ComPort.h"
#include "PtyPair.h"
#include "TestFolder.h"

#include <QList>

struct LinkedPort {
    TestFolder folder;
    PtyPair pty;
    TComPort port;
    QList<SystemFailure> failures; // as the port reported them, in order
    explicit LinkedPort(const QString& comName = QStringLiteral("COM1")) {
        pty.linkAs(folder.ports(), comName);
        port.SetPortsFolder(folder.ports().toStdString());
        port.SetFailureHandler([this](const SystemFailure& failure) { failures.append(failure); });
    }
};
