// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window in order when the system asks the program to end (SIGTERM, SIGINT,
// SIGHUP: a logout, `kill`, Ctrl-C in the starting terminal), so that the settings are saved.
#pragma once

class QWidget;

// From now on each of those signals closes `window` as its close button does, and closes any
// message box, now or later, that would keep the program waiting for a click.
void CloseOnTerminationSignals(QWidget* window);
// Once the window is gone: those signals end the program at once again, as by default (a Save
// as still being written on a folder that hangs is no reason to stay).
void EndOnTerminationSignals();
