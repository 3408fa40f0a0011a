// SPDX-License-Identifier: GPL-3.0-or-later
// A whole file written on a thread of its own: a disk or a network folder that hangs never
// holds the window for longer than the caller's bound.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Writes what `contents` gives to `path`, in full or not at all (the old file stays on a
// failure), and waits for that at most `bound`. `contents` runs on the writer's thread: what
// takes time to build (a full pane's text) is built there too. Gives an empty text once written,
// the system's reason once it failed, and nothing while it is still writing: then `lateFailure` is
// told the reason of a failure from the writer's thread, and nothing of a success.
std::optional<QString> SaveFileAside(const QString& path, std::function<QByteArray()> contents,
                                     std::chrono::milliseconds bound,
                                     std::function<void(const QString&)> lateFailure);

// At the program's end: waits for every write still going (a Save as whose caller stopped
// waiting), however long the disk takes, and gives the path and the system's reason of each
// that failed meanwhile; their `lateFailure` is not told any more. Said on stderr too, once,
// when that takes longer than a moment.
std::vector<std::pair<QString, QString>> FinishFilesAside();
