// SPDX-License-Identifier: GPL-3.0-or-later
// A port object whose COM7 is a ports/ entry naming a network address, recording each
// failure the port reports.
#pragma once

#include "ComPort.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QList>

struct NetworkLinkedPort {
    TestFolder folder;
    TComPort port;
    QList<SystemFailure> failures; // as the port reported them, in order
    explicit NetworkLinkedPort(const QString& address) {
        QDir().mkpath(folder.ports());
        QFile entry(folder.ports() + QStringLiteral("/COM7"));
        if (entry.open(QIODevice::WriteOnly))
            entry.write(address.toUtf8() + '\n');
        port.SetPortsFolder(folder.ports().toStdString());
        port.SetFailureHandler([this](const SystemFailure& failure) { failures.append(failure); });
    }
    bool open(uint32_t baud = 9600) { return port.Open(7, 0, baud, 8, 0, 0); }
};
