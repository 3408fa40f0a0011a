// SPDX-License-Identifier: GPL-3.0-or-later
// Another X client that owns the CLIPBOARD and PRIMARY selections: one that gives its text as
// UTF-8, or one that never answers (a program hung with the clipboard). It runs on a
// connection and a thread of its own, so the test's window meets it as any other program.
#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

class SelectionOwner {
  public:
    // `answers` false: it takes the selections and then reads nothing. `primaryOnly`: it
    // leaves CLIPBOARD to whoever has it.
    SelectionOwner(const QByteArray& text, bool answers, bool primaryOnly = false);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;
    // It owns its selections (false where the display could not be reached).
    bool owns() const { return owning; }

  private:
    void Serve();
    const QByteArray text;
    const bool answers;
    const bool primaryOnly;
    std::atomic<bool> owning{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> ready{false};
    std::thread thread;
};
