// SPDX-License-Identifier: GPL-3.0-or-later
// A paste's text, read without holding the window: a clipboard owner that does not answer
// costs the window nothing.
#pragma once

#include <QClipboard>
#include <QString>
#include <chrono>
#include <functional>

class QObject;

// How long a paste waits for the clipboard's owner, on a thread of its own, before it gives up.
inline constexpr std::chrono::milliseconds kClipboardWait{5000};

// Window's thread; returns at once. `done` runs on the window's thread with the clipboard's
// (or the selection's) text, empty when there is none or its owner did not answer within
// kClipboardWait, unless `context` is gone by then. Pastes end in the order they were asked.
// The program's own clipboard, and any on a display that is not X11, is read at once.
void ReadClipboardText(QClipboard::Mode mode, QObject* context,
                       std::function<void(const QString&)> done);
// Pastes asked for whose text has not come yet (tests wait for them).
int ClipboardReadsUnderWay();
