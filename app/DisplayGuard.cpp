// SPDX-License-Identifier: GPL-3.0-or-later
// Turns Qt's fatal "no platform plugin" at start-up into one line and status 1.
#include "DisplayGuard.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {
// While a DisplayGuard lives, its handler holds back non-fatal Qt messages in this form; a fatal
// one ends the process with a hint about the display, and the destructor replays the held ones.
struct HeldMessage {
    QtMsgType type;
    QByteArray category; // the context's strings live only as long as the call
    QString text;
};
QList<HeldMessage>& held() {
    static QList<HeldMessage> messages;
    return messages;
}
QtMessageHandler previous = nullptr;

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held().append({type, QByteArray(context.category), text});
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    // With DISPLAY=:5 the line reads "no display at :5"; unset or empty, the " at " goes too.
    std::fprintf(stderr,
                 "tarvex: cannot open a window: no display%s%s (DISPLAY or "
                 "WAYLAND_DISPLAY must name a running one)\n",
                 display.isEmpty() ? "" : " at ", display.constData());
    std::fflush(stderr);
    // Runs no destructors or atexit handlers, so the held messages are dropped.
    std::_Exit(DisplayGuard::kNoDisplayStatus);
}
} // namespace

DisplayGuard::DisplayGuard() {
    previous = qInstallMessageHandler(holdOrEnd);
}

DisplayGuard::~DisplayGuard() {
    // Must precede the replay: holdOrEnd, still installed, would append to the list being walked.
    qInstallMessageHandler(previous);
    for (const HeldMessage& message : held()) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held().clear();
}
