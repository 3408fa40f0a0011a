// SPDX-License-Identifier: GPL-3.0-or-later
// Work handed from a thread of the pool back to the window's thread.
#pragma once

#include <functional>

// Any thread: `work` runs on the window's thread at its loop's next turn, in the order handed.
// It travels through a lock of the C++ library, so that what it carries is seen as handed
// over (a race detector does not see Qt's own event queue); never waits but for that lock.
void CallOnWindowThread(std::function<void()> work);
