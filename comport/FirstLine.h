// The first line of a small text file, as ports/ entries and sysfs attributes are read.
#pragma once

#include <string>

// The line without its line end and trailing blanks (CR, space, tab); empty when the file
// cannot be read.
std::string FirstLineOf(const std::string& path);
