// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the holders of a device through /proc: each process's open descriptors are links
// whose text names the file they stand for. Only readlink() is used: a stat() would follow a
// descriptor onto a hung network mount and wait with it.
#include "DeviceHolders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool allDigits(const char* name) {
    if (!*name)
        return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

// The lookup gives up after this long: the busy box must not wait on a crowded /proc.
constexpr std::chrono::milliseconds kLookupLimit{100};

// Whether any descriptor of the process stands for the device.
bool holds(const std::string& processFolder, const std::string& device) {
    const std::string fdFolder = processFolder + "/fd";
    DIR* fds = opendir(fdFolder.c_str()); // another user's: not ours to see
    if (!fds)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(fds)) {
        if (!allDigits(entry->d_name))
            continue;
        char target[PATH_MAX];
        const ssize_t length =
            readlink((fdFolder + '/' + entry->d_name).c_str(), target, sizeof target);
        if (length > 0 && size_t(length) == device.size() &&
            device.compare(0, device.size(), target, size_t(length)) == 0) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

std::string commandName(const std::string& processFolder) {
    std::ifstream comm(processFolder + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::string("?") : name;
}
} // namespace

std::vector<DeviceHolder> DeviceHolders(const std::string& devicePath) {
    struct stat wanted {};
    if (stat(devicePath.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode))
        return {};
    // A descriptor's link names the device by its own path, not by a link to it.
    char* canonical = realpath(devicePath.c_str(), nullptr);
    if (!canonical)
        return {};
    const std::string device(canonical);
    free(canonical);
    const auto deadline = std::chrono::steady_clock::now() + kLookupLimit;
    std::vector<DeviceHolder> holders;
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    while (const dirent* entry = readdir(proc)) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (!allDigits(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        if (holds(folder, device))
            holders.push_back({std::stoi(entry->d_name), commandName(folder)});
    }
    closedir(proc);
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::string DescribeHolders(const std::vector<DeviceHolder>& holders) {
    std::string text;
    for (const DeviceHolder& holder : holders) {
        text += text.empty() ? "in use by " : ", ";
        text += holder.name + " (process " + std::to_string(holder.pid) + ")";
    }
    return text;
}
