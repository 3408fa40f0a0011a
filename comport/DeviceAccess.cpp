// SPDX-License-Identifier: GPL-3.0-or-later
// DescribeAccess: the device's group against this process's groups and the user's.
#include "DeviceAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool processHasGroup(gid_t group) {
    if (getegid() == group)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == group)
            return true;
    return false;
}

// Whether the group database lists this user in `group`: a member since the session began.
bool userListedIn(gid_t group) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* user = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &user) != 0 || !user)
        return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[size_t(i)] == group)
            return true;
    return false;
}
} // namespace

std::string DescribeAccess(const std::string& devicePath) {
    struct stat device {};
    // Only a group that may read and write the device is worth joining (a pseudo-terminal's
    // group tty may only write; root's is no group to join).
    if (stat(devicePath.c_str(), &device) != 0 || device.st_gid == 0 ||
        (device.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) ||
        processHasGroup(device.st_gid))
        return {};
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(device.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    const std::string name = found->gr_name;
    if (userListedIn(device.st_gid))
        return "you are in the group " + name +
               " that may use the device, but this session "
               "began before: log in again";
    return "the device belongs to the group " + name + ": add yourself to it (sudo usermod -aG " +
           name + " $USER), then log in again";
}
