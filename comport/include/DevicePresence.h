// SPDX-License-Identifier: GPL-3.0-or-later
// What the system tells about a serial device now: whether it is there, and for a USB adapter
// the product and serial number that sysfs reports.
#pragma once

#include <string>

struct UsbDetails {
    std::string product; // "FT232R USB UART"; empty when unknown
    std::string serial;  // "A50285BI"; empty when unknown
};

struct DevicePresence {
    bool present = false; // the path leads to a character device with hardware behind it
    std::string device;   // the path with links followed; the path as given when it leads nowhere
    UsbDetails usb;       // filled for USB adapters only
    bool noUart = false;  // a serial port's device that sysfs says has no UART (type 0)
};

// Looks at `path` (a device or a link to one). `sysRoot` is where sysfs is mounted: "/sys"
// outside tests.
DevicePresence ProbeDevice(const std::string& path, const std::string& sysRoot = "/sys");

// The USB device above the tty named `ttyName` ("ttyUSB0") in sysfs: its product and serial
// files. Empty fields for a tty that is no USB adapter, or a name that is no plain file name.
UsbDetails ReadUsbDetails(const std::string& ttyName, const std::string& sysRoot = "/sys");

// Whether sysfs reports the tty named `ttyName` ("ttyS0") as a serial port without a UART:
// most PCs have ttyS0-ttyS3 (some up to ttyS31) whether or not a chip is behind them.
bool HasNoUart(const std::string& ttyName, const std::string& sysRoot = "/sys");

// "/dev/ttyUSB0 - FT232R USB UART - A50285BI": the device, then what is known of the adapter;
// "/dev/ttyS2 - no UART" for a serial port without hardware.
std::string DescribeDevice(const DevicePresence& presence);
