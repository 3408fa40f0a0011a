// SPDX-License-Identifier: GPL-3.0-or-later
// The session log's two formats, handed to the log file's writer.
#include "SessionLog.h"

#include "TimeStamp.h"

#include <algorithm>
#include <utility>

SessionLog::Kind SessionLog::KindOf(const QString& path) {
    return path.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive) ? Kind::Raw : Kind::Text;
}

SessionLog::SessionLog(const QString& path) : kind(KindOf(path)), file(path) {}

QString SessionLog::Stamp(qint64 msSinceEpoch) {
    return LocalTimeStamp(msSinceEpoch);
}

void SessionLog::Flush(QStringView replaceable) {
    // Marks at the end of an open line may stand for a character cut by the hand-over, and a
    // partial hex row may still be completed: they wait for the next one, where their rest
    // can still take their place.
    qsizetype keep = 0;
    while (lineOpen && keep < unwritten.size() &&
           unwritten[unwritten.size() - 1 - keep] == QChar::ReplacementCharacter)
        ++keep;
    if (lineOpen && !replaceable.isEmpty() && unwritten.endsWith(replaceable))
        keep = std::max(keep, replaceable.size());
    if (unwritten.size() > keep) {
        const QString kept = unwritten.right(keep);
        unwritten.chop(keep);
        file.Append(std::exchange(unwritten, kept).toUtf8());
    }
    file.Kick();
}

bool SessionLog::Stop(std::chrono::milliseconds bound,
                      std::function<void(const QString&)> lateFailure) {
    EndLine();
    Flush();
    return file.Stop(bound, std::move(lateFailure));
}

void SessionLog::Received(const uint8_t* bytes, uint32_t count) {
    if (kind == Kind::Raw)
        file.Append(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(count)));
}

void SessionLog::Sent(const QByteArray& bytes, const QString& text, bool asText, qint64 whenMs) {
    if (kind != Kind::Text)
        return;
    EndLine();
    unwritten +=
        Stamp(whenMs) + QStringLiteral(" TX ") + QString::fromLatin1(bytes.toHex(' ').toUpper());
    if (asText)
        unwritten += QStringLiteral(" | ") + text;
    unwritten += QLatin1Char('\n');
}

void SessionLog::SentFile(const QString& name, uint64_t size, qint64 whenMs) {
    if (kind != Kind::Text)
        return;
    EndLine();
    unwritten += Stamp(whenMs) + QStringLiteral(" TX file ");
    AppendEscaped(name);
    unwritten += QStringLiteral(" (%1 bytes)\n").arg(size);
}

void SessionLog::FileStopped(const QString& name, uint64_t sent, uint64_t size, const QString& why,
                             qint64 whenMs) {
    if (kind != Kind::Text)
        return;
    EndLine();
    unwritten += Stamp(whenMs) + QStringLiteral(" STOP file ");
    AppendEscaped(name);
    unwritten += QStringLiteral(" after %1 of %2 bytes: ").arg(sent).arg(size);
    AppendEscaped(why);
    unwritten += QLatin1Char('\n');
}

void SessionLog::Switched(const QString& what, qint64 whenMs) {
    if (kind != Kind::Text)
        return;
    EndLine();
    unwritten += Stamp(whenMs) + QLatin1Char(' ') + what + QLatin1Char('\n');
}

void SessionLog::Added(const QString& text, qint64 arrivalMs) {
    if (kind != Kind::Text)
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype stop = end < 0 ? text.size() : end;
        if (stop > from) {
            if (!lineOpen) {
                unwritten += Stamp(arrivalMs) + QStringLiteral(" RX ");
                lineOpen = true;
            }
            AppendEscaped(QStringView(text).sliced(from, stop - from));
            paneAtLineStart = false;
        }
        if (end < 0)
            return;
        // A line break ends the pane's line; one at a line's start is an empty line of its own.
        if (paneAtLineStart) {
            unwritten += Stamp(arrivalMs) + QStringLiteral(" RX ");
            lineOpen = true;
        }
        EndLine();
        paneAtLineStart = true;
        from = end + 1;
    }
}

void SessionLog::AppendEscaped(QStringView text) {
    // A control byte written raw would act on the terminal that shows the log (ESC starts a
    // colour or a cursor move): each is written as \xNN. A tab stays a tab.
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if ((code < 0x20 && code != u'\t') || code == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            unwritten += QLatin1String("\\x");
            unwritten += QLatin1Char(kHex[code >> 4]);
            unwritten += QLatin1Char(kHex[code & 15]);
        } else
            unwritten += c;
    }
}

void SessionLog::Replaced(const QString& old, const QString& now) {
    if (kind == Kind::Text && lineOpen && unwritten.endsWith(old)) {
        unwritten.chop(old.size());
        unwritten += now;
    }
}

void SessionLog::Cleared() {
    EndLine();
    paneAtLineStart = true;
}

void SessionLog::EndLine() {
    // The line waits with the others for the next hand-over (Flush): one conversion and one
    // lock a second instead of one a line.
    if (!lineOpen)
        return;
    unwritten += QLatin1Char('\n');
    lineOpen = false;
}
