// SPDX-License-Identifier: GPL-3.0-or-later
// A display of the test's own: Xvfb with openbox managing it, started before the application
// (it sets DISPLAY and QT_QPA_PLATFORM=xcb) and ended after it.
#pragma once

#include <initializer_list>
#include <string>
#include <sys/types.h>

class FramedDisplay {
  public:
    FramedDisplay();
    ~FramedDisplay();
    FramedDisplay(const FramedDisplay&) = delete;
    FramedDisplay& operator=(const FramedDisplay&) = delete;
    // Xvfb runs and openbox manages it (false where either is not installed).
    bool ready() const { return managing; }

  private:
    static pid_t spawn(std::initializer_list<const char*> argv, int closeInChild);

    pid_t server = -1;
    pid_t manager = -1;
    bool managing = false;
    std::string display;
};
