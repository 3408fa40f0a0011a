// SPDX-License-Identifier: GPL-3.0-or-later
// A log file written by a thread of its own: the window hands text over and never waits on
// the disk; what it handed over reaches the file at least once a second and when it stops.
#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class LogFile {
  public:
    // How long handed-over bytes wait for the disk at most while the log runs.
    static constexpr int kFlushIntervalMs = 1000;
    // The writer thread's name (at most 15 characters).
    static constexpr char kWriterThreadName[] = "tarvex-log";

    explicit LogFile(QString path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Creates the file (empty), or empties the one there, and starts the writer. False, with
    // the system's reason, when the file cannot be made; nothing runs then.
    bool Start(QString& reason);
    // Takes bytes for the file; never waits on the disk.
    void Append(const QByteArray& bytes);
    // Has the writer write what waits now.
    void Kick();
    // Writes what waits and ends the writer: waits for the disk this once.
    void Stop();
    // The system's reason once a write failed; the writer has ended then, and what was
    // handed over since is not written.
    QString Failure();
    const QString& Path() const { return path; }

  private:
    void Run();
    // Appends to the file, which must still be there: opened for each write, so that a file
    // or folder that went away is noticed, not written into a file nobody can find.
    bool WriteOut(const QByteArray& bytes, QString& reason) const;

    QString path;
    std::mutex mutex;
    std::condition_variable wake;
    QByteArray waiting; // guarded by mutex
    bool stopping = false;
    bool kicked = false;
    QString failure;
    std::thread writer;
};
