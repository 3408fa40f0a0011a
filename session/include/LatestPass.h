// SPDX-License-Identifier: GPL-3.0-or-later
// Work over a whole pane on a thread of the pool, one pass at a time and the newest asked for
// next: a key held down (F3, Ctrl+C) costs one pass under way and one waiting, not one each.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

class LatestPass : public QObject {
  public:
    // `Work` runs on the pool (it holds copies of what it reads) and gives what then runs on
    // the window's thread with its result.
    using Work = std::function<std::function<void()>()>;
    explicit LatestPass(QObject* parent = nullptr) : QObject(parent) {}
    // Window's thread. Starts `work` now, or once the pass under way has ended; a pass asked
    // for meanwhile that has not started yet is dropped for this one. Never waits.
    void Start(Work work);
    bool Running() const { return running; }

  private:
    void Launch(Work work);
    bool running = false;
    std::optional<Work> waiting;
};
