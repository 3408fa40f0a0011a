// SPDX-License-Identifier: GPL-3.0-or-later
// The session log: the bytes received as they came (a raw log), or the pane's lines, the
// commands sent and the switches ON and OFF, each with its date and time (a text log).
#pragma once

#include "LogFile.h"
#include "PaneListener.h"

#include <QString>
#include <cstdint>

class SessionLog : public PaneListener {
  public:
    enum class Kind { Raw, Text };
    // A name ending in ".bin" is a raw log; any other name a text log.
    static Kind KindOf(const QString& path);

    explicit SessionLog(const QString& path);
    Kind LogKind() const { return kind; }
    const QString& Path() const { return file.Path(); }

    // Creates the file, waiting for that at most `bound`; false with the system's reason
    // (see LogFile::Start).
    bool Start(QString& reason,
               std::chrono::milliseconds bound = std::chrono::milliseconds::max()) {
        return file.Start(reason, bound);
    }
    // Hands what waits to the file's writer and wakes it (once a second). `replaceable`: the
    // pane's last characters that it may still replace (a partial hex row), kept back with an
    // open line's end.
    void Flush(QStringView replaceable = {});
    // Writes the rest and closes, waiting for the writer at most `bound` (see LogFile::Stop).
    bool Stop(std::chrono::milliseconds bound,
              std::function<void(const QString&)> lateFailure = {});
    // The system's reason once the file could not be written; the log has stopped.
    QString Failure() { return file.Failure(); }
    // Bytes not written: the writer fell behind by the file's waiting limit.
    uint64_t Dropped() { return file.Dropped(); }

    // Raw: every byte read, as it came.
    void Received(const uint8_t* bytes, uint32_t count);
    // Text: a command sent, its bytes and, sent as text, its text.
    void Sent(const QByteArray& bytes, const QString& text, bool asText, qint64 whenMs);
    // Text: a file sent through the port, one line as it starts: "TX file NAME (SIZE bytes)".
    // Its bytes are not written: the file has them.
    void SentFile(const QString& name, uint64_t size, qint64 whenMs);
    // Text: a file's send ended before its last byte: "STOP file NAME after SENT of SIZE
    // bytes: WHY".
    void FileStopped(const QString& name, uint64_t sent, uint64_t size, const QString& why,
                     qint64 whenMs);
    // Text: the port switched ON (with what it is) or OFF.
    void Switched(const QString& what, qint64 whenMs);

    // Text: the pane's last line is empty (or has text) when the log starts listening.
    void Attach(bool paneAtLineStart) { this->paneAtLineStart = paneAtLineStart; }
    // Text: what the pane is given, line by line.
    void Added(const QString& text, qint64 arrivalMs) override;
    void Replaced(const QString& old, const QString& now) override;
    void Cleared() override;
    void Event(const QString& text, qint64 whenMs, bool atLineStart) override {
        Switched(text, whenMs);
        Attach(atLineStart);
    }

    // The log has the command's line of its own (Sent); only the pane's line is followed.
    void LineApart(bool atLineStart) override {
        EndLine();
        Attach(atLineStart);
    }

    // "2026-12-17 09:30:01.042": local date and time to the millisecond.
    static QString Stamp(qint64 msSinceEpoch);

  private:
    // Ends the received line being written, if any: a line of its own follows.
    void EndLine();
    // Received text as the file takes it: control bytes as \xNN.
    void AppendEscaped(QStringView text);

    Kind kind;
    LogFile file;
    bool lineOpen = false;       // a received line is being written
    bool paneAtLineStart = true; // the pane's last line has nothing yet
    // Text not handed over yet (lines of up to a second), so a completed character can still
    // take the place of the mark in an open line.
    QString unwritten;
};
