// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing and checking the virtual board's arguments.
#include "Options.h"

#include "CommandEncoding.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
// A finite decimal number that fills the whole text.
std::optional<double> number(const std::string& text) {
    // strtod would turn empty text into 0 with the end pointer on the terminator, which the check
    // below would accept.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Each test catches a different case: errno a value out of range such as 1e999, the end
    // pointer trailing text as in "12x", and isfinite the words "inf" and "nan", which strtod
    // accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<std::string> BytesFromHex(const std::string& text) {
    std::string bytes;
    // The first digit of a pair waits here; -1 means none is waiting. Spaces are skipped even
    // inside a pair, so "1 2" gives the single byte 0x12. For "AB", 10 waits, then 10 * 16 + 11
    // gives 171.
    int high = -1;
    for (char c : text) {
        if (c == ' ')
            continue;
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(char(high * 16 + digit));
            high = -1;
        }
    }
    // An odd number of digits, as in "123", leaves the 3 waiting and fails the whole text.
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

std::optional<BoardOptions> ParseBoardOptions(int argc, const char* const argv[],
                                              std::string& error) {
    BoardOptions options;
    // Arguments are taken left to right and a later one overwrites an earlier one, so the last
    // mode or --name wins. Every failure returns at once with the reason already in `error`.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves the loop's index past it, so it is not parsed again as
        // an option. It is taken whatever it looks like: "--name --text" makes "--text" the name.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // A number of seconds or bytes a second: above 0 (or at least 0 when `zero` is allowed).
        auto positive = [&](double& target, bool zero) {
            const auto text = value();
            if (!text)
                return false;
            const auto n = number(*text);
            if (!n || *n < 0 || (*n == 0 && !zero)) {
                error = arg + " needs a number " + (zero ? "of at least 0" : "above 0") +
                        ", not '" + *text + "'";
                return false;
            }
            // Written only after every check, so a refused value leaves the target as it was.
            target = *n;
            return true;
        };
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--ports") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            options.ports = *text;
        } else if (arg == "--name") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            // The name is one entry of the ports folder, never a path out of it.
            if (text->empty() || text->find('/') != std::string::npos || (*text)[0] == '.') {
                error = "--name needs a plain name such as COM1, not '" + *text + "'";
                return std::nullopt;
            }
            options.name = *text;
        } else if (arg == "--rate") {
            if (!positive(options.rate, false))
                return std::nullopt;
        } else if (arg == "--seconds") {
            if (!positive(options.seconds, true))
                return std::nullopt;
        } else if (arg == "--timeout") {
            if (!positive(options.timeout, true))
                return std::nullopt;
        } else if (arg == "--text") {
            options.kind = PatternKind::Lines;
        } else if (arg == "--records") {
            options.kind = PatternKind::Records;
        } else if (arg == "--expect") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            // Text without any digits decodes to zero bytes, which is still an expectation, unlike
            // leaving the option out.
            options.expect = BytesFromHex(*text);
            if (!options.expect) {
                error = "--expect needs pairs of hex digits such as '12 AB', not '" + *text + "'";
                return std::nullopt;
            }
        } else if (arg == "--expect-file") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            if (text->empty()) {
                error = "--expect-file needs the path of a file";
                return std::nullopt;
            }
            options.expectFile = *text;
        } else if (arg == "--no-wait") {
            options.wait = false;
        } else if (arg == "echo" || arg == "listen" || arg == "stream") {
            // These modes take no value; replay below also consumes the next argument as its file.
            options.mode = arg;
        } else if (arg == "replay") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            options.mode = arg;
            options.file = *text;
        } else {
            error = "unknown argument '" + arg + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop, since the mode may stand anywhere among the options; help and
    // version need none.
    if (options.mode.empty() && !options.help && !options.version) {
        error = "a mode is needed: echo, listen, stream or replay FILE";
        return std::nullopt;
    }
    // Also checked at the end, so the order of the two options does not matter.
    if (options.expect && !options.expectFile.empty()) {
        error = "--expect and --expect-file cannot be combined";
        return std::nullopt;
    }
    return options;
}
