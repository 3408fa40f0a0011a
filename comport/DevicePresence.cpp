// SPDX-License-Identifier: GPL-3.0-or-later
// Finds out whether a device is there now, and reads a USB adapter's description from sysfs.
#include "DevicePresence.h"

#include "FirstLine.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {
// The path with every link followed, or empty when it leads nowhere.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}
} // namespace

UsbDetails ReadUsbDetails(const std::string& ttyName, const std::string& sysRoot) {
    if (ttyName.empty() || ttyName.find('/') != std::string::npos || ttyName == "." ||
        ttyName == "..")
        return {};
    const std::string root = resolved(sysRoot);
    std::string dir = resolved(sysRoot + "/class/tty/" + ttyName + "/device");
    if (root.empty() || dir.empty())
        return {};
    // The tty's interface sits below the USB device, whose folder holds idVendor; the walk
    // never leaves the sysfs tree.
    while (dir.size() > root.size() && dir.compare(0, root.size() + 1, root + "/") == 0) {
        if (exists(dir + "/idVendor"))
            return UsbDetails{FirstLineOf(dir + "/product"), FirstLineOf(dir + "/serial")};
        dir.erase(dir.rfind('/'));
    }
    return {};
}

bool HasNoUart(const std::string& ttyName, const std::string& sysRoot) {
    if (ttyName.rfind("ttyS", 0) != 0 || ttyName.find('/') != std::string::npos)
        return false;
    // The 8250 driver's port type; 0 is PORT_UNKNOWN: no chip answered at that address.
    return FirstLineOf(sysRoot + "/class/tty/" + ttyName + "/type") == "0";
}

DevicePresence ProbeDevice(const std::string& path, const std::string& sysRoot) {
    DevicePresence presence;
    const std::string device = resolved(path);
    presence.device = device.empty() ? path : device;
    struct stat st {};
    presence.present = !device.empty() && stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    if (!presence.present)
        return presence;
    const std::string ttyName = device.substr(device.rfind('/') + 1);
    presence.noUart = HasNoUart(ttyName, sysRoot);
    presence.present = !presence.noUart;
    presence.usb = ReadUsbDetails(ttyName, sysRoot);
    return presence;
}

std::string DescribeDevice(const DevicePresence& presence) {
    std::string text = presence.device;
    if (presence.noUart)
        return text + " - no UART";
    for (const std::string* part : {&presence.usb.product, &presence.usb.serial})
        if (!part->empty())
            text += " - " + *part;
    return text;
}
