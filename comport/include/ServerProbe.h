// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a serial-to-network server takes connections again, asked without the window.
#pragma once

#include "NetworkPort.h"

#include <chrono>

// Connects to `port` and closes the connection again: true when the server took it within
// `wait`. Waits for the name's lookup (the resolver's own time) and at most `wait` for the
// connection: call it on a thread of its own, never the window's.
bool ServerTakesConnections(const NetworkPort& port, std::chrono::milliseconds wait);
