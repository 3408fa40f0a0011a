// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up without a display: one line on stderr and status 1 instead of Qt's abort.
#pragma once

// While it lives, Qt's messages are held back; a fatal one (no display, no platform plugin)
// ends the program with one line on stderr and status 1. Once the application object is
// built, the messages held back go out as usual and Qt's own handling returns.
class DisplayGuard {
  public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
    // The exit status when there is no display.
    static constexpr int kNoDisplayStatus = 1;
};
