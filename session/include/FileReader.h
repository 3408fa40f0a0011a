// SPDX-License-Identifier: GPL-3.0-or-later
// A file read on a thread of its own, a few chunks ahead of whoever sends it, and watched until
// it is sent whole: a disk that hangs never holds the window, and a file that changes is noticed.
#pragma once

#include <algorithm>

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class FileReader {
  public:
    // What is read at a time, and how many such chunks wait at most for the sender: a file
    // larger than memory streams from the disk.
    static constexpr qsizetype kChunkBytes = 64 * 1024;
    // A piece handed to the port at a time is what the line takes in about this long: small
    // enough that a Cancel or OFF leaves little behind, large enough that the passes keep the
    // line busy.
    static constexpr int kPieceMs = 20;
    // Bytes in a piece at `baud`: eleven bit periods a byte, at least 1, at most a chunk.
    static uint32_t PieceBytes(uint32_t baud) {
        const uint64_t bytes = uint64_t(baud) * uint64_t(kPieceMs) / 11000u;
        return uint32_t(std::clamp<uint64_t>(bytes, 1, uint64_t(kChunkBytes)));
    }
    static constexpr size_t kChunksAhead = 4;

    enum class State {
        Reading,    // the chunks come; the outcome is not known yet
        Done,       // every byte was taken, and the file was still as it was at the start
        Unreadable, // open, fstat or read failed (Error() says why)
        NotAFile,   // no regular file: a FIFO, a device or a folder is never read
        Vanished,   // deleted while it was sent (no name leads to it any more)
        Replaced,   // its name leads to another file now (a rename over it)
        Grew,       // longer than at the start
        Shrank,     // shorter than at the start
        Rewritten,  // as long as at the start, but written since (its times say so)
    };

    // Opens `path` (as the system names it) and reads on a thread of its own. That thread's
    // waits: for room or the sender's next step, as long as the send lasts; in open, read and
    // fstat, as long as the disk takes (a network folder that hangs: until it answers). Nothing
    // here waits for the thread. `wake` is called from that thread, without waiting, whenever
    // something new can be taken or asked: the size, a chunk, the outcome.
    FileReader(const std::string& path, std::function<void()> wake);
    // Stop().
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The file's size once it is open; nothing before that or when it could not be opened.
    std::optional<uint64_t> Size() const;
    // The next chunk, oldest first, when one is ready; nothing otherwise. Never waits but for
    // the hand-over.
    std::optional<QByteArray> Take();
    // Every byte was taken: the reader looks at the file once more and then says Done, or
    // what changed.
    void Finish();
    State Outcome() const;
    // The errno of an Unreadable file.
    int Error() const;

    // The thread stops at its next step and never calls `wake` again once this returns. It is
    // joined only when it has finished already (its return is all that is left); one held by
    // a hanging disk is let go and ends by itself. Never waits for the disk.
    void Stop();

  private:
    struct Shared;
    // The thread's work, and what it found: the outcome once it ends (Reading when stopped).
    static void Run(const std::shared_ptr<Shared>& shared, const std::string& path);
    static State ReadAndWatch(Shared& shared, const std::string& path, int& error);
    std::shared_ptr<Shared> shared; // the thread holds it too: it may outlive this object
    std::thread thread;
};
