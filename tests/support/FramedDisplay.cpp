// SPDX-License-Identifier: GPL-3.0-or-later
// FramedDisplay: Xvfb tells its display's number through a pipe, openbox runs a command once
// it manages the screen.
#include "FramedDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

FramedDisplay::FramedDisplay() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    const std::string fd = std::to_string(pipeFds[1]);
    server = spawn(
        {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
        pipeFds[0]);
    close(pipeFds[1]);
    char number[16] = {};
    ssize_t got = 0;
    // Xvfb writes its display's number once it takes connections.
    while (server > 0 && got < ssize_t(sizeof number) - 1) {
        const ssize_t n = read(pipeFds[0], number + got, sizeof number - 1 - size_t(got));
        if (n <= 0 || number[got + n - 1] == '\n') {
            got += n > 0 ? n : 0;
            break;
        }
        got += n;
    }
    close(pipeFds[0]);
    if (got <= 1)
        return;
    display = ":" + std::string(number, size_t(got - 1));
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // openbox runs its start-up command once it manages the screen: windows shown
    // before that would be taken over while they map.
    const std::string started = "/tmp/tarvex-openbox-" + std::to_string(getpid());
    const std::string touch = "touch " + started;
    manager = spawn({"openbox", "--sm-disable", "--startup", touch.c_str()}, -1);
    // Before the application exists (no window yet): at most 10 s.
    for (int i = 0; i < 1000 && manager > 0 && access(started.c_str(), F_OK) != 0; ++i)
        usleep(10000);
    managing = access(started.c_str(), F_OK) == 0;
    unlink(started.c_str());
}

FramedDisplay::~FramedDisplay() {
    for (const pid_t child : {manager, server})
        if (child > 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
}

pid_t FramedDisplay::spawn(std::initializer_list<const char*> argv, int closeInChild) {
    std::vector<char*> args;
    for (const char* arg : argv)
        args.push_back(const_cast<char*>(arg));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (closeInChild >= 0)
            close(closeInChild);
        freopen("/dev/null", "w", stderr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}
