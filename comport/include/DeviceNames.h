// SPDX-License-Identifier: GPL-3.0-or-later
// Serial device names: the COM names the program builds and the Linux devices they stand for.
#pragma once

#include <string>

// "COM9" for 9, "\\.\COM10" for 10 and above (signed comparison), "COM0" for 0.
std::string ComDeviceName(int portNumber);

// The device path behind a COM name, or an empty string when the name stands for nothing.
// An entry of that name in `portsFolder` wins (a symbolic link, or a file holding a path);
// otherwise COM1-32 are /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31, COM65-96 /dev/ttyACM0-31.
std::string ResolveDevicePath(const std::string& comName, const std::string& portsFolder);
