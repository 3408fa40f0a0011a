// SPDX-License-Identifier: GPL-3.0-or-later
// The first line of a small text file, as ports/ entries and sysfs attributes are read.
#pragma once

#include <cstddef>
#include <string>

// At most this much of a file is read: a device path or an address fits many times over.
constexpr size_t kFirstLineLimit = 4096;

// The line up to its line end (CR, LF or CR LF) without trailing blanks, from the first
// kFirstLineLimit bytes; empty when the path is no regular file or cannot be read.
std::string FirstLineOf(const std::string& path);
