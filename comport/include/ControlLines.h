// SPDX-License-Identifier: GPL-3.0-or-later
// The control lines a port drives besides its data: DTR, RTS and the break, and the seam
// under them that tests use where a device has no modem lines (a pseudo-terminal).
#pragma once

#include "SystemError.h"

// The two modem-control outputs of a serial port.
enum class ControlLine { Dtr, Rts };

// What a switch-on leaves the lines at: both raised unless the window's boxes say otherwise.
struct ControlLines {
    bool dtr = true;
    bool rts = true;
    bool operator==(const ControlLines&) const = default;
};

// The ioctl that raises or drops a modem line (TIOCMBIS, TIOCMBIC) or starts or ends a break
// (TIOCSBRK, TIOCCBRK) on a device. Tests put a recorder here; null puts the kernel's back.
// It returns 0 or -1 with errno set, as ioctl does.
using LineIoctl = int (*)(int fd, unsigned long request, int* bits);
void SetLineIoctlForTests(LineIoctl call);

// A line change that the far end refused, or left unanswered, after the call that asked for
// it had returned: the line (or the break) is as it was before that call.
struct RefusedChange {
    enum class Target { Dtr, Rts, Break } target;
    bool raised; // what was asked: raised (a break started) or dropped (a break ended)
    SystemFailure failure;
    // No other change of the same line waits for its answer: the line is now as the far end
    // last confirmed it, `confirmed` (raised, or a break on). While another waits, its answer
    // decides.
    bool settled = true;
    bool confirmed = true;
};
