// Keeps the last system error and turns it into the C library's text.
#include "SystemError.h"

#include "LocaleCodec.h"

#include <cstring>

namespace {
int lastError = 0;
}

void SetLastSystemError(int error) {
    lastError = error;
}

int LastSystemError() {
    return lastError;
}

QString SystemErrorText(int error) {
    const char* text = strerror(error);
    if (!text || !*text)
        return QStringLiteral("Unknown error %1").arg(error);
    return LocaleCodec::ToQString(QByteArray(text));
}
