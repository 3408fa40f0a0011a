// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the kernel's modem-line and break calls on a pseudo-terminal, which has no
// lines: records each call and keeps the lines as a UART would, for the object's lifetime.
#pragma once

#include "ControlLines.h"

#include <QList>
#include <cerrno>
#include <sys/ioctl.h>

struct LineRecorder {
    struct Call {
        unsigned long request; // TIOCMBIS, TIOCMBIC, TIOCSBRK or TIOCCBRK
        int bits;              // TIOCM_DTR or TIOCM_RTS; 0 for a break
        bool operator==(const Call&) const = default;
    };
    static inline QList<Call> calls;
    static inline int lines = TIOCM_DTR | TIOCM_RTS; // as an open leaves them
    static inline bool breakOn = false;
    static inline int failWith = 0; // errno for every call while set

    LineRecorder() {
        calls.clear();
        lines = TIOCM_DTR | TIOCM_RTS;
        breakOn = false;
        failWith = 0;
        SetLineIoctlForTests(&call);
    }
    ~LineRecorder() { SetLineIoctlForTests(nullptr); }
    LineRecorder(const LineRecorder&) = delete;
    LineRecorder& operator=(const LineRecorder&) = delete;

    static bool dtr() { return lines & TIOCM_DTR; }
    static bool rts() { return lines & TIOCM_RTS; }

  private:
    static int call(int, unsigned long request, int* bits) {
        if (failWith) {
            errno = failWith;
            return -1;
        }
        const int which = bits ? *bits : 0;
        calls.append({request, which});
        if (request == TIOCMBIS)
            lines |= which;
        else if (request == TIOCMBIC)
            lines &= ~which;
        else if (request == TIOCSBRK)
            breakOn = true;
        else if (request == TIOCCBRK)
            breakOn = false;
        return 0;
    }
};
