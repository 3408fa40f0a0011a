// The last failing system call of the port layer, kept apart from errno so that later
// library calls cannot overwrite it before whoever reports it reads it.
#pragma once

#include <QString>

// Which call failed, and its errno.
struct SystemFailure {
    const char* call = ""; // "open", "ioctl(TIOCEXCL)", ...
    int error = 0;
};

void SetLastSystemFailure(const char* call, int error);
SystemFailure LastSystemFailure();
// The C library's text for an error, in the user's language.
QString SystemErrorText(int error);
