// SPDX-License-Identifier: GPL-3.0-or-later
// Builds COM names and resolves them through the ports folder and the fixed device table.
#include "DeviceNames.h"

#include "FirstLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::string ComDeviceName(int portNumber) {
    std::string name = "COM" + std::to_string(portNumber);
    if (portNumber >= 10)
        name = "\\\\.\\" + name;
    return name;
}

namespace {

// The number in "COMn" when the rest is plain decimal digits without a leading zero.
int comNumber(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name.size() > 6)
        return -1;
    if (name[3] == '0')
        return -1;
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string fromPortsFolder(const std::string& name, const std::string& folder) {
    if (folder.empty())
        return {};
    const std::string entry = folder + "/" + name;
    struct stat st {};
    if (lstat(entry.c_str(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode) || S_ISCHR(st.st_mode))
        return entry; // opening follows the link
    if (S_ISREG(st.st_mode))
        return FirstLineOf(entry);
    return {};
}

} // namespace

std::string ResolveDevicePath(const std::string& comName, const std::string& portsFolder) {
    std::string name = comName;
    if (name.rfind("\\\\.\\", 0) == 0)
        name.erase(0, 4);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    if (std::string mapped = fromPortsFolder(name, portsFolder); !mapped.empty())
        return mapped;
    const int n = comNumber(name);
    if (n >= 1 && n <= 32)
        return "/dev/ttyS" + std::to_string(n - 1);
    if (n >= 33 && n <= 64)
        return "/dev/ttyUSB" + std::to_string(n - 33);
    if (n >= 65 && n <= 96)
        return "/dev/ttyACM" + std::to_string(n - 65);
    return {};
}
