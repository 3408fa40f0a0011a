// SPDX-License-Identifier: GPL-3.0-or-later
// Which programs hold a device open, as far as this user may see: the answer to "Device or
// resource busy" that the system's own text leaves out.
#pragma once

#include <string>
#include <vector>

struct DeviceHolder {
    int pid = 0;
    std::string name;   // the process's command name, as /proc/PID/comm gives it
    bool locks = false; // it took the device's lock (/proc/locks): it is what keeps us out
    bool operator==(const DeviceHolder&) const = default;
};

// The processes with a descriptor open on `devicePath` (the same device, whatever name it was
// opened by): those that took its lock first, then the others, each in the order of their
// process ids. Looks through /proc/*/fd with readlink() alone, for at most 100 ms; processes
// of other users are visible to root only. Empty when none is found or the path names no
// device.
std::vector<DeviceHolder> DeviceHolders(const std::string& devicePath);

// "in use by ModemManager (process 612)", several joined by ", "; empty for none. Where one
// holds the lock: "in use by flock (process 14539); also open in sleep (process 14541)".
std::string DescribeHolders(const std::vector<DeviceHolder>& holders);
