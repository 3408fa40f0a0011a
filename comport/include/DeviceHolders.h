// SPDX-License-Identifier: GPL-3.0-or-later
// Which programs hold a device open, as far as this user may see: the answer to "Device or
// resource busy" that the system's own text leaves out.
#pragma once

#include <string>
#include <vector>

struct DeviceHolder {
    int pid = 0;
    std::string name; // the process's command name, as /proc/PID/comm gives it
    bool operator==(const DeviceHolder&) const = default;
};

// The processes with a descriptor open on `devicePath` (the same device, whatever name it was
// opened by), in the order of their process ids. Looks through /proc/*/fd without waiting;
// processes of other users are visible to root only. Empty when none is found or the path
// names no device.
std::vector<DeviceHolder> DeviceHolders(const std::string& devicePath);

// "in use by ModemManager (process 612)", several joined by ", "; empty for none.
std::string DescribeHolders(const std::vector<DeviceHolder>& holders);
