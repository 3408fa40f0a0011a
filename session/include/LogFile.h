// SPDX-License-Identifier: GPL-3.0-or-later
// A log file written by a thread of its own: the window hands text over and never waits on
// the disk; what it handed over reaches the file at least once a second and when it stops.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class LogFile {
  public:
    // How long handed-over bytes wait for the disk at most while the log runs.
    static constexpr int kFlushIntervalMs = 1000;
    // The writer thread's name (at most 15 characters).
    static constexpr char kWriterThreadName[] = "tarvex-log";

    // Bytes handed over and not yet written, at most (a minute at 3,000,000 baud in a text
    // log): past it, what comes is counted, not kept (Dropped), so that a writer that waits
    // (a FIFO nobody reads, a hung network folder) cannot grow the program's memory.
    static constexpr qsizetype kWaitingLimit = 64 << 20;

    explicit LogFile(QString path, qsizetype waitingLimit = kWaitingLimit);
    // Stops as Stop does, waiting as long as the writer takes.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Starts the writer, which creates the file (empty) or empties the one there, and waits
    // for that at most `bound`. False, with the system's reason, when the file cannot be made
    // within it; nothing runs then. A FIFO that nobody reads is refused at once (ENXIO), not
    // waited for. A folder that hangs past the bound leaves the log running: what it takes
    // waits, and a failure to make the file comes as a failed write (Failure).
    bool Start(QString& reason, std::chrono::milliseconds bound = std::chrono::milliseconds::max());
    // Takes bytes for the file; never waits on the disk. Any thread may call it. Bytes that
    // would pass the waiting limit are counted instead (whole appends: a log's line is never
    // cut).
    void Append(const QByteArray& bytes);
    // Bytes not written because the writer fell behind by the waiting limit.
    uint64_t Dropped();
    // Has the writer write what waits now.
    void Kick();
    // Has the writer write what waits and end, and waits for that at most `bound`. True when
    // it ended within it; else it goes on alone (a FIFO nobody reads, a hung network folder)
    // and, should its last write fail, tells `lateFailure` the reason from its own thread.
    bool Stop(std::chrono::milliseconds bound = std::chrono::milliseconds::max(),
              std::function<void(const QString&)> lateFailure = {});
    // Whether a log stopped earlier (one Stop left to finish) still writes this file: a new
    // log there would have the old one's last text written into it.
    static bool StillWritten(const QString& path);
    // The system's reason once a write failed; the writer has ended then, and what was
    // handed over since is not written.
    QString Failure();
    const QString& Path() const { return path; }

  private:
    struct Shared; // what the writer thread may still use after the object is gone
    QString path;
    std::shared_ptr<Shared> shared;
    std::thread writer;
};
