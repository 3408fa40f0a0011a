// SPDX-License-Identifier: GPL-3.0-or-later
// FileReader: plain POSIX reads on a thread of its own, the chunks handed over under a lock.
#include "FileReader.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

struct FileReader::Shared {
    std::mutex lock;
    std::condition_variable changed; // the reader waits on it: room, a take, Finish, Stop
    std::function<void()> wake;      // cleared by Stop
    std::deque<QByteArray> chunks;   // read, not taken yet
    std::optional<uint64_t> size;
    State state = State::Reading;
    int error = 0;
    bool stop = false;
    bool finish = false;
    bool taken = false;    // a chunk was taken since the reader last looked at the file
    bool finished = false; // the thread has done its work and returns

    // Called with `lock` held, so that Stop knows no call is under way.
    void Wake() const {
        if (wake)
            wake();
    }
};

namespace {
bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The open file against what it was at the start: Reading while it is the same. A write in
// place (a same-size overwrite, or `cp` over it) changes its modification and change times,
// though not its size; the bytes already read would go out mixed with the new ones.
FileReader::State compare(int fd, const std::string& path, const struct stat& start, int& error) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = errno;
        return FileReader::State::Unreadable;
    }
    if (st.st_nlink == 0) {
        // Its last name is gone: taken by another file (a rename over it), or deleted.
        struct stat named {};
        return stat(path.c_str(), &named) == 0 ? FileReader::State::Replaced
                                               : FileReader::State::Vanished;
    }
    const uint64_t size = uint64_t(start.st_size);
    const auto bySize = [size](const struct stat& now) {
        return uint64_t(now.st_size) > size   ? FileReader::State::Grew
               : uint64_t(now.st_size) < size ? FileReader::State::Shrank
                                              : FileReader::State::Reading;
    };
    if (const FileReader::State changed = bySize(st); changed != FileReader::State::Reading)
        return changed;
    if (sameTime(st.st_mtim, start.st_mtim) && sameTime(st.st_ctim, start.st_ctim))
        return FileReader::State::Reading;
    // A write sets the times before it moves the end: a file being appended to shows its new
    // times with its old size for a moment. A second look tells growth from a rewrite.
    usleep(2000);
    if (fstat(fd, &st) == 0)
        if (const FileReader::State changed = bySize(st); changed != FileReader::State::Reading)
            return changed;
    return FileReader::State::Rewritten;
}
} // namespace

FileReader::FileReader(const std::string& path, std::function<void()> wake)
    : shared(std::make_shared<Shared>()) {
    shared->wake = std::move(wake);
    thread = std::thread(Run, shared, path);
}

FileReader::~FileReader() {
    Stop();
}

void FileReader::Run(const std::shared_ptr<Shared>& shared, const std::string& path) {
    int error = 0;
    const State outcome = ReadAndWatch(*shared, path, error);
    const std::lock_guard lock(shared->lock);
    if (!shared->stop) {
        shared->state = outcome;
        shared->error = error;
        shared->Wake();
    }
    shared->finished = true;
}

FileReader::State FileReader::ReadAndWatch(Shared& shared, const std::string& path, int& error) {
    // Without O_NONBLOCK a FIFO would hold the open until someone writes to it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return State::Unreadable;
    }
    const struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = errno;
        return State::Unreadable;
    }
    if (!S_ISREG(st.st_mode))
        return State::NotAFile;
    const uint64_t size = uint64_t(st.st_size);
    {
        const std::lock_guard lock(shared.lock);
        shared.size = size;
        shared.Wake();
    }
    uint64_t done = 0;
    for (;;) {
        bool room;
        bool finish;
        {
            // Reads on while there is room; once everything is read, looks at the file again
            // at each take, and once more when the sender has taken the last chunk.
            std::unique_lock lock(shared.lock);
            shared.changed.wait(lock, [&] {
                return shared.stop || shared.finish || shared.taken ||
                       (done < size && shared.chunks.size() < kChunksAhead);
            });
            if (shared.stop)
                return State::Reading;
            shared.taken = false;
            finish = shared.finish;
            room = done < size && shared.chunks.size() < kChunksAhead;
        }
        QByteArray chunk;
        if (room) {
            chunk.resize(qsizetype(std::min<uint64_t>(uint64_t(kChunkBytes), size - done)));
            qsizetype got = 0;
            while (got < chunk.size()) {
                const ssize_t n = read(fd, chunk.data() + got, size_t(chunk.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    error = errno;
                    return State::Unreadable;
                }
                if (n == 0)
                    return State::Shrank;
                got += qsizetype(n);
            }
            done += uint64_t(got);
        }
        if (const State now = compare(fd, path, st, error); now != State::Reading)
            return now;
        if (room) {
            const std::lock_guard lock(shared.lock);
            shared.chunks.push_back(std::move(chunk));
            shared.Wake();
        }
        if (finish && done == size) {
            // A file that grew without its size showing it yet has a byte past the end.
            char extra;
            ssize_t n;
            do
                n = read(fd, &extra, 1);
            while (n < 0 && errno == EINTR);
            return n > 0 ? State::Grew : State::Done;
        }
    }
}

std::optional<uint64_t> FileReader::Size() const {
    const std::lock_guard lock(shared->lock);
    return shared->size;
}

std::optional<QByteArray> FileReader::Take() {
    std::optional<QByteArray> chunk;
    {
        const std::lock_guard lock(shared->lock);
        if (shared->chunks.empty())
            return std::nullopt;
        chunk = std::move(shared->chunks.front());
        shared->chunks.pop_front();
        shared->taken = true;
    }
    shared->changed.notify_all();
    return chunk;
}

void FileReader::Finish() {
    {
        const std::lock_guard lock(shared->lock);
        shared->finish = true;
    }
    shared->changed.notify_all();
}

FileReader::State FileReader::Outcome() const {
    const std::lock_guard lock(shared->lock);
    return shared->state;
}

int FileReader::Error() const {
    const std::lock_guard lock(shared->lock);
    return shared->error;
}

void FileReader::Stop() {
    bool finished;
    {
        const std::lock_guard lock(shared->lock);
        shared->stop = true;
        shared->wake = nullptr;
        finished = shared->finished;
    }
    shared->changed.notify_all();
    if (!thread.joinable())
        return;
    // A thread that has finished only has to return; one still in a read of a disk that hangs
    // holds nothing of ours but `shared`, and ends by itself after that read.
    if (finished)
        thread.join();
    else
        thread.detach();
}
