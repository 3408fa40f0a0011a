// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the last failing system call and turns its error into the C library's text.
#include "SystemError.h"

#include "LocaleCodec.h"

#include <cstring>

namespace {
// Each thread's own: the port's reader thread fails apart from the window's calls.
thread_local SystemFailure lastFailure;
} // namespace

void SetLastSystemFailure(const char* call, int error, std::string detail) {
    lastFailure = SystemFailure{call, error, std::move(detail), {}};
}

SystemFailure LastSystemFailure() {
    return lastFailure;
}

void NoteLastSystemFailure(std::string note) {
    lastFailure.note = std::move(note);
}

QString SystemErrorText(int error) {
    const char* text = strerror(error);
    if (!text || !*text)
        return QStringLiteral("Unknown error %1").arg(error);
    return LocaleCodec::ToQString(QByteArray(text));
}

QString FailureText(const SystemFailure& failure) {
    const QString text = failure.detail.empty() ? SystemErrorText(failure.error)
                                                : QString::fromStdString(failure.detail);
    if (failure.note.empty())
        return text;
    return text + QStringLiteral(" - ") +
           LocaleCodec::ToQString(QByteArray::fromStdString(failure.note));
}
