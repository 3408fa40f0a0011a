// SPDX-License-Identifier: GPL-3.0-or-later
// Links the pseudo-terminal into the test window's ports folder and switches it on.
#include "WindowOnPort.h"

#include <QPushButton>
#include <QTest>

WindowOnPort::WindowOnPort(Start start) {
    if (!pty.linkAs(folder.ports(), QStringLiteral("COM1")))
        QTest::qFail("the pseudo-terminal could not be linked as COM1", __FILE__, __LINE__);
    if (start == SwitchedOn)
        seen->cmdCom->click();
}

RawTermios WindowOnPort::line() const {
    RawTermios raw;
    ReadRawTermios(pty.master(), raw);
    return raw;
}
