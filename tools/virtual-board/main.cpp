// virtual-board: a board on a pseudo-terminal for trying Tarvex without hardware.
#include "Board.h"
#include "Pattern.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
std::atomic<bool> stopRequested{false};

void usage() {
    std::cerr <<
        R"(usage: virtual-board [--ports DIR] [--name COM1] MODE [options]
  modes:
    echo                  send back every byte received
    stream                send a verifiable pattern
        --rate N          bytes a second (default 11520: 115200 baud, 10 bits a byte)
        --seconds N       how long (default 10)
        --text            numbered text lines instead of binary bytes
        --records         '/'-separated text records
    replay FILE           send the file's bytes (--rate as for stream)
  options:
    --ports DIR           the ports folder beside tarvex (default: ports/ beside this program)
    --name NAME           the COM name to link (default COM1)
    --expect HEX          report whether the bytes received are exactly these
    --no-wait             start sending at once instead of when a program opens the port
    --timeout SECONDS     echo and expect: stop after this long (default: until Ctrl-C)
)";
}

std::string ownFolder() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, size_t(n)) : std::string(".");
    return exe.substr(0, exe.rfind('/'));
}

// "12 AB C6" or "12abc6" as bytes; a leftover digit is ignored.
std::string fromHex(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits.push_back(c);
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(char(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}
} // namespace

int main(int argc, char* argv[]) {
    std::string ports = ownFolder() + "/ports", name = "COM1", mode, file, expectHex;
    double rate = 11520, seconds = 10, timeout = -1;
    PatternKind kind = PatternKind::Binary;
    bool wait = true, expect = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--ports")
            ports = value();
        else if (arg == "--name")
            name = value();
        else if (arg == "--rate")
            rate = std::stod(value());
        else if (arg == "--seconds")
            seconds = std::stod(value());
        else if (arg == "--timeout")
            timeout = std::stod(value());
        else if (arg == "--text")
            kind = PatternKind::Lines;
        else if (arg == "--records")
            kind = PatternKind::Records;
        else if (arg == "--expect") {
            expect = true;
            expectHex = value();
        } else if (arg == "--no-wait")
            wait = false;
        else if (arg == "echo" || arg == "stream")
            mode = arg;
        else if (arg == "replay") {
            mode = arg;
            file = value();
        } else {
            usage();
            return 2;
        }
    }
    if (mode.empty() || rate <= 0) {
        usage();
        return 2;
    }

    std::signal(SIGINT, [](int) { stopRequested = true; });
    std::signal(SIGTERM, [](int) { stopRequested = true; });
    Board board;
    std::string error;
    if (!board.Open(ports, name, error)) {
        std::cerr << "virtual-board: " << error << "\n";
        return 1;
    }
    std::cout << "device: " << board.Device() << "\nlinked: " << board.Link() << std::endl;

    const int timeoutMs = timeout < 0 ? -1 : int(timeout * 1000);
    if (mode != "echo" && wait) {
        std::cout << "waiting for a program to open " << name << " ..." << std::endl;
        if (!board.WaitForOpen(-1, stopRequested))
            return 0;
    }
    if (mode == "echo") {
        board.Serve(true, timeoutMs, stopRequested);
    } else if (mode == "stream") {
        const uint64_t total = uint64_t(rate * seconds);
        board.Stream([kind](uint64_t i) { return PatternByte(kind, i); }, total, rate,
                     stopRequested);
        board.Serve(false, 300, stopRequested);
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "virtual-board: cannot read " << file << "\n";
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        board.Stream([&bytes](uint64_t i) { return uint8_t(bytes[i]); }, bytes.size(), rate,
                     stopRequested);
        board.Serve(false, 300, stopRequested);
    }
    if (expect && timeoutMs >= 0 && mode != "echo")
        board.Serve(false, timeoutMs, stopRequested);

    std::cout << "sent " << board.sent << " bytes";
    if (board.dropped)
        std::cout << ", dropped " << board.dropped << " (the program's input queue was full)";
    std::cout << "\nreceived " << board.received.size() << " bytes";
    if (expect)
        std::cout << (board.received == fromHex(expectHex) ? ": as expected" : ": NOT as expected");
    std::cout << std::endl;
    return expect && board.received != fromHex(expectHex) ? 3 : 0;
}
