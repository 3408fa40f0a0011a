// SPDX-License-Identifier: GPL-3.0-or-later
// The last failing system call of the port layer, kept apart from errno so that later
// library calls cannot overwrite it before whoever reports it reads it.
#pragma once

#include <QString>
#include <string>

// Which call failed, and its errno.
struct SystemFailure {
    const char* call = ""; // "open", "ioctl(TIOCEXCL)", ...
    int error = 0;
    std::string detail; // what a network server said or did, where errno says too little
    std::string note;   // said after the text: who holds a busy device, say
};

void SetLastSystemFailure(const char* call, int error, std::string detail = {});
SystemFailure LastSystemFailure();
// Adds a note to the last failure, to be shown after its text.
void NoteLastSystemFailure(std::string note);
// The C library's text for an error, in the user's language.
QString SystemErrorText(int error);
// The text a user is shown for a failure: its detail where it has one, else the system's;
// then " - " and its note, where it has one.
QString FailureText(const SystemFailure& failure);
