// The last failing system call's error, kept apart from errno so that later library calls
// cannot overwrite it before the error box reads it.
#pragma once

#include <QString>

void SetLastSystemError(int error);
int LastSystemError();
// The C library's text for an error, in the user's language.
QString SystemErrorText(int error);
