// SPDX-License-Identifier: GPL-3.0-or-later
// virtual-board: a board on a pseudo-terminal for trying Tarvex without hardware.
#include "Board.h"
#include "Options.h"
#include "Pattern.h"
#include "SettingsFolder.h"
#include "Version.h"

#include <QDir>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
// Runs the board from the command line: parse the options, load any files, link the board, send or
// answer, then report the counts. The signal handler and the board's loops share this flag;
// setting it makes the loops return, so run ends normally and the board's destructor removes the
// link. The exit code is 0 for success, 1 when the board cannot be opened or an exception arrives,
// 2 for bad arguments or unreadable files, and 3 when the received bytes differ from those
// expected.
std::atomic<bool> stopRequested{false};

void usage() {
    std::cout <<
        R"(usage: virtual-board [--ports DIR] [--name COM1] MODE [options]
  modes:
    echo                  send back every byte received
    listen                receive without answering
    stream                send a verifiable pattern
        --rate N          bytes a second (default 11520: 115200 baud, 10 bits a byte)
        --seconds N       how long (default 10; 0: until stopped)
        --text            numbered text lines instead of binary bytes
        --records         '/'-separated text records
    replay FILE           send the file's bytes (--rate as for stream)
  options:
    --ports DIR           the ports folder Tarvex reads (default: ports/ in the settings
                          folder of a tarvex beside this program: that folder when it is
                          writable, else $XDG_CONFIG_HOME/tarvex or ~/.config/tarvex)
    --name NAME           the COM name to link (default COM1)
    --expect HEX          report whether the bytes received are exactly these; echo and
                          listen end 0.3 s after as many bytes as these have come
    --expect-file FILE    the same for the bytes of FILE (read at start)
    --no-wait             start sending at once instead of when a program opens the port
    --version             print the version and exit
    --timeout SECONDS     echo, listen and expect: stop after this long (default: until
                          Ctrl-C)
)";
}

std::string ownFolder() {
    char path[PATH_MAX] = {};
    // readlink adds no terminator, so the length it returns marks the end of the path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, size_t(n)) : std::string(".");
    // "/opt/x/virtual-board" becomes "/opt/x"; the fallback "." holds no slash and comes back
    // whole.
    return exe.substr(0, exe.rfind('/'));
}

// Every way of being told to stop ends the board's loops, so that it removes its link.
void stopOnSignals() {
    struct sigaction action {};
    // Does nothing but set the atomic flag, since little else may be done inside a signal handler.
    action.sa_handler = [](int) { stopRequested = true; };
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        return std::nullopt;
    return bytes;
}

int run(BoardOptions options) {
    std::string bytes; // what replay sends, read before the board is linked
    if (options.mode == "replay") {
        std::optional<std::string> read = fileBytes(options.file);
        if (!read) {
            std::cerr << "virtual-board: cannot read " << options.file << "\n";
            return 2;
        }
        bytes = std::move(*read);
    }
    if (!options.expectFile.empty()) {
        options.expect = fileBytes(options.expectFile);
        if (!options.expect) {
            std::cerr << "virtual-board: cannot read " << options.expectFile << "\n";
            return 2;
        }
    }

    // Installed before the board exists, so a signal that comes just after linking cannot end the
    // process with the link left behind.
    stopOnSignals();
    Board board;
    std::string error;
    std::string ports = options.ports;
    if (ports.empty()) {
        // The ports folder Tarvex reads when it sits beside this program.
        const QString folder = SettingsFolder(QString::fromStdString(ownFolder()));
        // Board::Open makes only the last folder of its path, so the settings folder and its
        // parents must exist first.
        QDir().mkpath(folder);
        ports = (folder + QStringLiteral("/ports")).toStdString();
    }
    if (!board.Open(ports, options.name, error)) {
        std::cerr << "virtual-board: " << error << "\n";
        return 1;
    }
    std::cout << "device: " << board.Device() << "\nlinked: " << board.Link() << std::endl;

    // Seconds become milliseconds, with -1 for no limit. The cap keeps the value inside an int:
    // 1.5 gives 1500, while 3000000 seconds would be 3e9 and becomes 2e9.
    const int timeoutMs = options.timeout < 0 ? -1 : int(std::min(options.timeout * 1000, 2e9));
    const bool answering = options.mode == "echo" || options.mode == "listen";
    if (!answering && options.wait) {
        std::cout << "waiting for a program to open " << options.name << " ..." << std::endl;
        // With no time limit, this fails only when a stop was requested, so leaving here is a
        // normal end, without the summary.
        if (!board.WaitForOpen(-1, stopRequested))
            return 0;
    }
    if (answering) {
        // With an expectation it ends once as many bytes came, and a moment more for any
        // byte past them.
        const bool echo = options.mode == "echo";
        // SIZE_MAX is never reached, so without an expectation only the timeout or a stop ends the
        // loop.
        const size_t enough = options.expect ? options.expect->size() : SIZE_MAX;
        board.Serve(echo, timeoutMs, stopRequested, enough);
        if (board.received.size() >= enough)
            board.Serve(echo, 300, stopRequested);
    } else if (options.mode == "stream") {
        const auto kind = options.kind;
        // 0 seconds: a board that streams until it is stopped.
        const double seconds = options.seconds == 0 ? 1e18 : options.seconds;
        // The default rate and duration give 11520 * 10 = 115200 bytes. The cap keeps the product
        // within what uint64_t can hold, as converting a larger double is undefined.
        const uint64_t total = uint64_t(std::min(options.rate * seconds, 1e18));
        board.Stream([kind](uint64_t i) { return PatternByte(kind, i); }, total, options.rate,
                     stopRequested);
        // Collects answers still on their way after the last byte was sent.
        board.Serve(false, 300, stopRequested);
    } else {
        // The bytes are captured by reference, which holds because Stream returns before they go
        // out of scope.
        board.Stream([&bytes](uint64_t i) { return uint8_t(bytes[i]); }, bytes.size(), options.rate,
                     stopRequested);
        board.Serve(false, 300, stopRequested);
    }
    // In the sending modes a given timeout is spent in full here, as no byte count is passed to
    // end it early; without one, only the 300 ms above apply.
    if (options.expect && timeoutMs >= 0 && !answering)
        board.Serve(false, timeoutMs, stopRequested);

    std::cout << "sent " << board.sent << " bytes";
    if (board.dropped)
        std::cout << ", dropped " << board.dropped << " (the program's input queue was full)";
    std::cout << "\nreceived " << board.received.size() << " bytes";
    // The comparison is exact, so extra bytes fail it as much as missing ones; no expectation
    // counts as met.
    const bool asExpected = !options.expect || board.received == *options.expect;
    if (options.expect)
        std::cout << (asExpected ? ": as expected" : ": NOT as expected");
    std::cout << std::endl;
    return asExpected ? 0 : 3;
}
} // namespace

int main(int argc, char* argv[]) {
    std::string error;
    const auto options = ParseBoardOptions(argc, argv, error);
    if (!options) {
        std::cerr << "virtual-board: " << error << " (see virtual-board --help)\n";
        return 2;
    }
    // Help comes first, so it wins when --version is given too.
    if (options->help) {
        usage();
        return 0;
    }
    if (options->version) {
        std::cout << "tarvex-virtual-board " TARVEX_VERSION "\n";
        return 0;
    }
    // Catching here makes the stack unwind through run, so the board's destructor also removes the
    // link after an exception.
    try {
        return run(*options); // returns, never exits, so the board removes its link
    } catch (const std::exception& e) {
        std::cerr << "virtual-board: " << e.what() << "\n";
        return 1;
    }
}
