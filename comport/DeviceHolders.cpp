// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the holders of a device through /proc: each process's open descriptors are links
// whose text names the file they stand for. Only readlink() is used: a stat() would follow a
// descriptor onto a hung network mount and wait with it.
#include "DeviceHolders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The processes that hold a lock on the file with this device number and inode, as
// /proc/locks lists them: "1: FLOCK ADVISORY WRITE 14539 00:05:1234 0 EOF" (major and minor
// in hex). Waiters ("1: -> FLOCK ...") hold nothing yet.
std::vector<int> lockers(dev_t device, ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::vector<int> pids;
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find("->") != std::string::npos)
            continue;
        char kind[16], mode[16], access[16];
        int pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long number = 0;
        if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%llu", kind, mode, access, &pid,
                        &major, &minor, &number) == 7 &&
            makedev(major, minor) == device && number == inode)
            pids.push_back(pid);
    }
    return pids;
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
    for (const int pid : lockers(wanted.st_dev, wanted.st_ino))
        for (DeviceHolder& holder : holders)
            holder.locks = holder.locks || holder.pid == pid;
    std::sort(holders.begin(), holders.end(), [](const DeviceHolder& a, const DeviceHolder& b) {
        return a.locks != b.locks ? a.locks : a.pid < b.pid;
    });
    return holders;
}

std::string DescribeHolders(const std::vector<DeviceHolder>& holders) {
    // Lock holders come first (DeviceHolders sorts them so): they are who keeps us out.
    std::string text;
    for (size_t i = 0; i < holders.size(); ++i) {
        if (i == 0)
            text = "in use by ";
        else if (holders[i - 1].locks && !holders[i].locks)
            text += "; also open in ";
        else
            text += ", ";
        text += holders[i].name + " (process " + std::to_string(holders[i].pid) + ")";
    }
    return text;
}
