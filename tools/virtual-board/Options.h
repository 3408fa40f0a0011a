// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual board's command line, checked whole before anything starts.
#pragma once

#include "Pattern.h"

#include <optional>
#include <string>

struct BoardOptions {
    std::string ports; // empty: ports/ beside the program
    std::string name = "COM1";
    std::string mode; // echo, listen, stream or replay
    std::string file; // replay's input
    double rate = 11520;
    double seconds = 10;
    double timeout = -1; // seconds; negative: until stopped
    PatternKind kind = PatternKind::Binary;
    bool wait = true;
    std::optional<std::string> expect; // the bytes, decoded from --expect HEX
    std::string expectFile;            // --expect-file: the bytes are this file's, read at start
    bool help = false;
    bool version = false;
};

// The options, or the reason in `error` (one line) when an argument is wrong or missing.
std::optional<BoardOptions> ParseBoardOptions(int argc, const char* const argv[],
                                              std::string& error);
// "12 AB c6" or "12abc6" as bytes; nothing when a character is no hex digit or a digit is left
// over.
std::optional<std::string> BytesFromHex(const std::string& text);
