// SPDX-License-Identifier: GPL-3.0-or-later
// Device-name resolution of ports/ entries of any kind and content, against the rules stated
// plainly: the lookup never leaves the folder it is given, and never crashes.
#include "DeviceNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const std::string& folder() {
    static const std::string f = [] {
        std::string base = "/tmp/tarvex-fuzz-ports-" + std::to_string(getpid());
        mkdir(base.c_str(), 0700);
        mkdir((base + "/ports").c_str(), 0700);
        return base + "/ports";
    }();
    return f;
}

// The fixed table for a plain "COMn" name.
std::string fixedDevice(const std::string& name) {
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
        return {};
    for (size_t i = 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return {};
    const int n = std::stoi(name.substr(3));
    if (n >= 1 && n <= 32)
        return "/dev/ttyS" + std::to_string(n - 1);
    if (n >= 33 && n <= 64)
        return "/dev/ttyUSB" + std::to_string(n - 33);
    if (n >= 65 && n <= 96)
        return "/dev/ttyACM" + std::to_string(n - 65);
    return {};
}

std::string firstLineTrimmed(const std::string& file) {
    // Windows' line ends (CR, LF, CR LF), within the first 4 KB of the file.
    std::ifstream in(file, std::ios::binary);
    std::string line(4096, '\0');
    in.read(line.data(), std::streamsize(line.size()));
    line.resize(size_t(in.gcount()));
    line.resize(std::min(line.find_first_of("\r\n"), line.size()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

[[noreturn]] void fail(const char* what, const std::string& name, const std::string& got) {
    std::fprintf(stderr, "oracle: %s (name \"%s\", got \"%s\")\n", what, name.c_str(), got.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // Byte 0: what the entry COM7 is; byte 1: which name is looked up; then the entry's
    // content (or link target) up to a line break, then the name for a free choice.
    const int kind = data[0] % 4; // 0 none, 1 text file, 2 symbolic link, 3 folder
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = rest.find('\n');
    const std::string content = rest.substr(0, split);
    std::string freeName = split == std::string::npos ? std::string() : rest.substr(split + 1);
    freeName = freeName.substr(0, freeName.find('\0')); // names come from C strings
    const std::string names[] = {"COM7", "\\\\.\\COM7", "COM7/..", freeName};
    const std::string name = names[data[1] % 4];

    const std::string entry = folder() + "/COM7";
    if (kind == 1) {
        std::ofstream(entry, std::ios::binary) << content;
    } else if (kind == 2) {
        const std::string target = content.substr(0, content.find('\0'));
        if (symlink(target.c_str(), entry.c_str()) != 0)
            return 0;
    } else if (kind == 3) {
        mkdir(entry.c_str(), 0700);
    }

    const std::string got = ResolveDevicePath(name, folder());

    std::string plain = name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
    std::string expected;
    if (!plain.empty() && plain.find('/') == std::string::npos && plain != "." && plain != "..") {
        const std::string own = folder() + "/" + plain;
        struct stat st {};
        if (lstat(own.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || S_ISCHR(st.st_mode)))
            expected = own;
        else if (lstat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            expected = firstLineTrimmed(own);
        if (expected.empty())
            expected = fixedDevice(plain);
    }
    if (got != expected)
        fail("resolution differs from the rules", name, got);
    // A link or device entry is named by its place, never by a path out of the folder (a text
    // file names a device path of the user's choice).
    if (kind != 1 && got.rfind(folder() + "/", 0) == 0 &&
        got.find('/', folder().size() + 1) != std::string::npos)
        fail("a ports entry resolved outside its folder", name, got);

    if (kind == 3)
        rmdir(entry.c_str());
    else
        unlink(entry.c_str());
    return 0;
}
