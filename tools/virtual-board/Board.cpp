// SPDX-License-Identifier: GPL-3.0-or-later
// The board's pseudo-terminal, its link in the ports folder, and its sending and receiving.
#include "Board.h"

#include "PosixWrite.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sets up a pseudo-terminal whose slave end is linked under a COM name, then moves bytes through
// the master end. Open must succeed before anything else is called; the slave's baud rate, 0 at
// first, is how WaitForOpen notices a program. Sending goes through WriteSome, which keeps the
// sent and dropped counts, and every read goes through Receive, which adds to the received bytes.
// The destructor undoes whatever part of Open succeeded.
extern "C" int openpty(int*, int*, char*, const void*, const void*);

Board::~Board() {
    if (!link.empty())
        unlink(link.c_str());
    if (slave >= 0)
        close(slave);
    if (master >= 0)
        close(master);
}

bool Board::Open(const std::string& portsFolder, const std::string& comName, std::string& error) {
    struct stat st {};
    if (stat(portsFolder.c_str(), &st) != 0 && mkdir(portsFolder.c_str(), 0755) != 0) {
        error = "cannot make the folder " + portsFolder + ": " + strerror(errno);
        return false;
    }
    if (stat(portsFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = portsFolder + " is taken by something that is not a folder";
        return false;
    }
    const std::string path = portsFolder + "/" + comName;
    // lstat does not follow links, so a dangling link also counts as taken.
    if (lstat(path.c_str(), &st) == 0) {
        error = path + " is taken; remove it or choose another --name";
        return false;
    }
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        error = std::string("openpty: ") + strerror(errno);
        return false;
    }
    // Non-blocking, so a full queue ends a write with EAGAIN instead of stalling the sender.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Raw line, baud 0 until a program opens it and sets its own.
    termios2 t{};
    ioctl(slave, TCGETS2, &t);
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = (t.c_cflag & ~(CBAUD | CSIZE | PARENB)) | CS8 | CREAD | CLOCAL | BOTHER;
    t.c_ispeed = t.c_ospeed = 0;
    ioctl(slave, TCSETS2, &t);
    device = name;
    if (symlink(device.c_str(), path.c_str()) != 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    // Set only once the symlink exists, so the destructor never removes an entry this board did
    // not make.
    link = path;
    return true;
}

uint32_t Board::LineBaud() const {
    termios2 t{};
    // On a pseudo-terminal the master reports the slave's line settings, so this sees what the
    // program set.
    if (ioctl(master, TCGETS2, &t) != 0)
        return 0;
    return t.c_ospeed;
}

bool Board::WaitForOpen(int timeoutMs, const std::atomic<bool>& stop) {
    for (int waited = 0; !stop && (timeoutMs < 0 || waited < timeoutMs); waited += 10) {
        if (LineBaud() != 0)
            return true;
        usleep(10000);
    }
    // A last look covers a timeout of 0 and a rate set during the final sleep.
    return LineBaud() != 0;
}

bool Board::WriteSome(const char* bytes, size_t count) {
    size_t done = 0;
    const int error = WriteRetrying(master, bytes, count, done);
    // If 60 of 100 bytes fit, sent grows by 60, dropped by 40, and the result is still true.
    sent += done;
    if (error == EAGAIN)
        dropped += count - done; // the receiver's queue is full: a real line loses them
    return error == 0 || error == EAGAIN;
}

bool Board::Send(const std::string& bytes) {
    return WriteSome(bytes.data(), bytes.size());
}

std::string Board::Receive(size_t maximum, int timeoutMs) {
    std::string got;
    pollfd p{master, POLLIN, 0};
    // Only the first wait uses the timeout; once something has come, it takes just what is already
    // queued.
    while (got.size() < maximum && poll(&p, 1, got.empty() ? timeoutMs : 0) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, std::min(sizeof buffer, maximum - got.size()));
        if (n <= 0)
            break;
        got.append(buffer, size_t(n));
    }
    received += got;
    return got;
}

void Board::Serve(bool echo, int timeoutMs, const std::atomic<bool>& stop, size_t enough) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Receive waits at most 50 ms, so a stop or the deadline is noticed soon even on a silent
    // line.
    while (!stop && (timeoutMs < 0 || Clock::now() < end) && received.size() < enough) {
        const std::string got = Receive(1 << 16, 50);
        if (echo && !got.empty())
            Send(got);
    }
}
