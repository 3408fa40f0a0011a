// A port object whose COM name is linked to a pseudo-terminal in a test's own ports folder.
#pragma once

#include "ComPort.h"
#include "PtyPair.h"
#include "TestFolder.h"

struct LinkedPort {
    TestFolder folder;
    PtyPair pty;
    TComPort port;
    explicit LinkedPort(const QString& comName = QStringLiteral("COM1")) {
        pty.linkAs(folder.ports(), comName);
        port.SetPortsFolder(folder.ports().toStdString());
    }
};
