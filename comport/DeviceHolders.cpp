// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the holders of a device through /proc: each process's open descriptors are links that
// stat() follows to the device they stand for.
#include "DeviceHolders.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace {
bool allDigits(const char* name) {
    if (!*name)
        return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

// Whether any descriptor of the process stands for the device.
bool holds(const std::string& processFolder, dev_t device) {
    const std::string fdFolder = processFolder + "/fd";
    DIR* fds = opendir(fdFolder.c_str()); // another user's: not ours to see
    if (!fds)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(fds)) {
        if (!allDigits(entry->d_name))
            continue;
        struct stat target {};
        if (stat((fdFolder + '/' + entry->d_name).c_str(), &target) == 0 &&
            S_ISCHR(target.st_mode) && target.st_rdev == device) {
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
    std::vector<DeviceHolder> holders;
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    while (const dirent* entry = readdir(proc)) {
        if (!allDigits(entry->d_name))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        if (holds(folder, wanted.st_rdev))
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
