// SPDX-License-Identifier: GPL-3.0-or-later
// ReadClipboardText: one thread of its own asks the X selection's owner, a request at a time.
#include "ClipboardRead.h"

#include "WindowThreadCall.h"
#include "X11Selection.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <atomic>

namespace {
// The most a paste takes: a command field or the pane has no use for more.
constexpr qsizetype kLargestPaste = 16 << 20;

std::atomic<int> underWay{0};

QThreadPool& PasteThread() {
    // One thread: a paste asked later never lands before one asked earlier.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(1000);
        return made;
    }();
    return *pool;
}
// From the paste's thread: the text reaches `done` on the window's thread, in its turn.
void Deliver(const QPointer<QObject>& target, const std::function<void(const QString&)>& done,
             const QString& text) {
    CallOnWindowThread([target, done, text] {
        --underWay;
        if (target)
            done(text);
    });
}
} // namespace

void ReadClipboardText(QClipboard::Mode mode, QObject* context,
                       std::function<void(const QString&)> done) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own =
        mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    QPointer<QObject> target(context);
    if (QGuiApplication::platformName() != QLatin1String("xcb") || own) {
        // Answered by this program, or by the platform at once; behind a paste still asked
        // of another program, it waits its turn.
        QString text = clipboard->text(mode);
        if (underWay == 0) {
            done(text);
            return;
        }
        ++underWay;
        PasteThread().start([target, done = std::move(done), text = std::move(text)] {
            Deliver(target, done, text);
        });
        return;
    }
    ++underWay;
    const QByteArray display = qgetenv("DISPLAY");
    const bool primary = mode == QClipboard::Selection;
    PasteThread().start([display, primary, target, done = std::move(done)] {
        const std::optional<QString> text =
            ReadX11Selection(display, primary, kClipboardWait, kLargestPaste);
        if (!text)
            qWarning("The clipboard's owner did not give its text within %d s: nothing pasted",
                     int(kClipboardWait.count() / 1000));
        Deliver(target, done, text.value_or(QString()));
    });
}

int ClipboardReadsUnderWay() {
    return underWay;
}
