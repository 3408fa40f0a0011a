// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an X selection (CLIPBOARD or PRIMARY), asked of its owner over a connection of
// our own: any thread may wait for it, and the window's connection is never held.
#pragma once

#include <QString>
#include <chrono>
#include <optional>

// Thread: the paste's own (ReadClipboardText), never the window's. Waits for the X server and
// the owner, at most `wait` in all, also for an owner that never answers or reads nothing. The
// owner's text as UTF-8 (UTF8_STRING) or, failing that, Latin-1 (STRING), also when it comes in
// pieces (INCR); empty when nobody owns the selection or the owner has no text; nothing when the
// display cannot be reached or the owner did not finish within `wait`. At most `largest` bytes are
// taken: a longer text is nothing too.
std::optional<QString> ReadX11Selection(const QByteArray& display, bool primary,
                                        std::chrono::milliseconds wait, qsizetype largest);
