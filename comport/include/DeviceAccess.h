// SPDX-License-Identifier: GPL-3.0-or-later
// What to do about "Permission denied" on a device: the group that may use it, as the system's
// own text leaves out.
#pragma once

#include <string>

// Advice for a device this user may not open, from its group: "the device belongs to the
// group dialout: add yourself to it (sudo usermod -aG dialout $USER), then log in again", or,
// once the user is a member though this session was started before, that a new login
// brings it. Empty when this process has the group already (the refusal has another
// reason), when the group may not both read and write the device or is root's, or when the
// device cannot be looked at. Reads the device's status and the group
// database (/etc/group, or what NSS names): no wait for a device.
std::string DescribeAccess(const std::string& devicePath);
