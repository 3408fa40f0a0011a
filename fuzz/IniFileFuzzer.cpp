// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader and writer on any file: after the program's own writes, a fresh read gives
// back every value written and every other key's value as it was; a file moved without writes
// comes back byte for byte (mark and line ends included); the texts of a file not valid UTF-8
// come back as the same GB18030 bytes.
#include "IniFile.h"
#include "LocaleCodec.h"

#include <QByteArrayList>
#include <QFile>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
struct Write {
    QByteArray section, key, value;
};

// Names as the reader compares them: blanks (and stray CRs) trimmed, case ignored.
QByteArray normalized(const QByteArray& name) {
    QByteArray n = name;
    while (!n.isEmpty() && (n.front() == ' ' || n.front() == '\t' || n.front() == '\r'))
        n.remove(0, 1);
    while (!n.isEmpty() && (n.back() == ' ' || n.back() == '\t' || n.back() == '\r'))
        n.chop(1);
    return n.toLower();
}

// The file's lines as Windows reads them: a UTF-8 mark skipped, CR, LF and CR LF ending a line.
QByteArrayList windowsLines(QByteArray content) {
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    content.replace("\r\n", "\n");
    content.replace('\r', '\n');
    return content.split('\n');
}

// Every (section, key) the file may hold, from its raw lines.
QList<std::pair<QByteArray, QByteArray>> candidates(const QByteArray& content) {
    QList<std::pair<QByteArray, QByteArray>> found;
    QByteArray section;
    for (const QByteArray& line : windowsLines(content)) {
        const QByteArray t = normalized(line);
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            section = normalized(t.mid(1, close < 0 ? -1 : close - 1));
        } else if (line.contains('=')) {
            found.append({section, normalized(line.left(line.indexOf('=')))});
        }
    }
    return found;
}

[[noreturn]] void fail(const char* what, const QByteArray& section, const QByteArray& key) {
    std::fprintf(stderr, "oracle: %s [%s] %s\n", what, section.toHex().constData(),
                 key.toHex().constData());
    std::abort();
}

const QString& path() {
    static const QString p = QStringLiteral("/tmp/tarvex-fuzz-%1.cfg").arg(getpid());
    return p;
}

const QString& movedPath() {
    static const QString p = QStringLiteral("/tmp/tarvex-fuzz-%1-moved.cfg").arg(getpid());
    return p;
}

QByteArray load(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    return in.readAll();
}

void store(const QByteArray& content) {
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    store(content);

    // The program's own keys, with values taken from the file's lines: awkward by nature.
    const QByteArrayList lines = windowsLines(content);
    auto valueFrom = [&](int i) {
        return lines.isEmpty() ? QByteArray() : lines[i % lines.size()];
    };
    const QList<Write> writes = {
        {"SYSTEM", "Language", "2"},   {"SYSTEM", "BaudRate", valueFrom(0)},
        {"AVR", "MCU", valueFrom(1)},  {"AVR", "AvrCommand", valueFrom(2)},
        {"LIST", "count", "2"},        {"cmd0", "prj", valueFrom(3)},
        {"cmd0", "cmd", valueFrom(4)}, {"cmd0", "txt", valueFrom(5)},
        {"cmd1", "prj", valueFrom(6)}, {"cmd1", "cmd", content.left(64)},
    };

    QList<QByteArray> before;
    const auto others = candidates(content);
    {
        const IniFile ini(path());
        for (const auto& [section, key] : others)
            before.append(ini.ReadString(section, key, "\x01(none)"));
    }
    {
        // Kept elsewhere without a write: the same bytes, mark and every line end included.
        IniFile ini(path());
        ini.MoveTo(movedPath());
        if (!ini.UpdateFile() || load(movedPath()) != content)
            fail("a file moved without writes changed", {}, {});
        // A file that is no UTF-8 is read as GB18030; its values come back as their bytes.
        if (!LocaleCodec::IsValid(ini.Text(), "UTF-8") &&
            LocaleCodec::IsValid(ini.Text(), "GB18030"))
            for (const auto& [section, key] : others) {
                const QByteArray value = ini.ReadString(section, key, {});
                const QString text = LocaleCodec::ToQString(value, "GB18030");
                if (LocaleCodec::FromQString(text, "GB18030") != value)
                    fail("a GB18030 value does not come back as its bytes", section, key);
            }
    }
    {
        IniFile ini(path());
        for (const Write& w : writes)
            ini.WriteString(w.section, w.key, w.value);
        if (!ini.UpdateFile())
            std::abort();
    }
    const IniFile fresh(path());
    for (const Write& w : writes) {
        // A line cannot hold a line break: the writer puts a blank in its place.
        QByteArray expected = w.value;
        expected.replace('\r', ' ').replace('\n', ' ');
        if (fresh.ReadString(w.section, w.key, "\x01(none)") != expected)
            fail("a written value reads back differently", w.section, w.key);
    }
    for (qsizetype i = 0; i < others.size(); ++i) {
        const auto& [section, key] = others[i];
        bool written = false;
        for (const Write& w : writes)
            written = written || (normalized(section) == normalized(w.section) &&
                                  normalized(key) == normalized(w.key));
        if (!written && fresh.ReadString(section, key, "\x01(none)") != before[i])
            fail("a key the program did not write changed", section, key);
    }
    return 0;
}
