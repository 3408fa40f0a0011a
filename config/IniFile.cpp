// Parsing, in-place editing and atomic replacement of an INI file.
#include "IniFile.h"

#include "WholeNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {
// A CR left over from a damaged line end counts as a blank: read the same way every time,
// a line's trailing CRs cannot make a second section or key of the same name.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArray trimmedBlanks(QByteArrayView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

// The lower-cased name of a "[name]" line; nothing for any other line.
std::optional<QByteArray> sectionName(const QByteArray& line) {
    const QByteArray t = trimmedBlanks(line);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return trimmedBlanks(QByteArrayView(t).sliced(1, (close < 0 ? t.size() : close) - 1)).toLower();
}

QByteArray keyName(const QByteArray& line) {
    const QByteArray t = trimmedBlanks(line);
    if (t.isEmpty() || t.startsWith(';'))
        return {};
    const qsizetype equals = t.indexOf('=');
    if (equals <= 0)
        return {};
    return trimmedBlanks(QByteArrayView(t).first(equals)).toLower();
}

// A file's line could never hold a line break: write it as a blank.
QByteArray singleLine(QByteArray value) {
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

// Reading trims blanks and removes one pair of matching quotes; a value that reading would
// alter goes inside one extra pair of double quotes, so it reads back as it was written.
QByteArray quotedIfNeeded(const QByteArray& value) {
    if (value.isEmpty())
        return value;
    const bool blankAtEnd = isBlank(value.front()) || isBlank(value.back());
    const bool quotedAlready = value.size() >= 2 &&
                               (value.front() == '"' || value.front() == '\'') &&
                               value.back() == value.front();
    return blankAtEnd || quotedAlready ? '"' + value + '"' : value;
}

bool writeProtected(const QString& file) {
    struct stat st {};
    return stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & 0222) == 0;
}
} // namespace

IniFile::IniFile(const QString& path) : path(path) {
    sections.append(Section{});
    if (path.isEmpty())
        return; // nothing to read: a file that does not exist yet
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    const qsizetype firstBreak = content.indexOf('\n');
    if (firstBreak > 0 && content[firstBreak - 1] == '\r')
        lineEnd = "\r\n";
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break
    for (QByteArray& text : lines) {
        if (text.endsWith('\r'))
            text.chop(1);
        if (const auto name = sectionName(text)) {
            Section section;
            section.header = text;
            sections.append(section);
            if (!sectionIndex.contains(*name)) // the first of duplicate sections wins
                sectionIndex.insert(*name, sections.size() - 1);
            continue;
        }
        Section& section = sections.last();
        Line line{text, keyName(text)};
        if (!line.key.isEmpty() && !section.keys.contains(line.key))
            section.keys.insert(line.key, section.lines.size());
        section.lines.append(line);
    }
}

const IniFile::Line* IniFile::find(const QByteArray& section, const QByteArray& key) const {
    const auto s = sectionIndex.constFind(section.toLower());
    if (s == sectionIndex.cend())
        return nullptr;
    const Section& found = sections[*s];
    const auto k = found.keys.constFind(key.toLower());
    return k == found.keys.cend() ? nullptr : &found.lines[*k];
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& fallback) const {
    const Line* line = find(section, key);
    return line ? valueOf(*line) : fallback;
}

QByteArray IniFile::valueOf(const Line& line) {
    QByteArray value = trimmedBlanks(QByteArrayView(line.text).sliced(line.text.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

int32_t IniFile::ReadInteger(const QByteArray& section, const QByteArray& key,
                             int32_t fallback) const {
    const Line* line = find(section, key);
    if (!line)
        return fallback;
    return WholeNumber(QByteArrayView(valueOf(*line))).value_or(fallback);
}

IniFile::Section& IniFile::sectionForWrite(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    if (const auto s = sectionIndex.constFind(lower); s != sectionIndex.cend())
        return sections[*s];
    Section section;
    section.header = '[' + name + ']';
    sections.append(section);
    sectionIndex.insert(lower, sections.size() - 1);
    return sections.last();
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& value) {
    changed = true;
    Section& s = sectionForWrite(section);
    const QByteArray lower = key.toLower();
    const QByteArray text = key + '=' + quotedIfNeeded(singleLine(value));
    if (const auto k = s.keys.constFind(lower); k != s.keys.cend()) {
        s.lines[*k].text = text;
        return;
    }
    // After the section's last non-blank line, so that blank lines between sections stay.
    qsizetype at = s.lines.size();
    while (at > 0 && trimmedBlanks(s.lines[at - 1].text).isEmpty())
        --at;
    for (auto& index : s.keys)
        if (index >= at)
            ++index;
    s.lines.insert(at, Line{text, lower});
    s.keys.insert(lower, at);
}

void IniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value) {
    WriteString(section, key, QByteArray::number(value));
}

void IniFile::MoveTo(const QString& newPath) {
    if (newPath == path)
        return;
    path = newPath;
    changed = true;
}

bool IniFile::UpdateFile() {
    if (!changed)
        return true;
    QByteArray content;
    for (const Section& section : sections) {
        if (!section.header.isEmpty())
            content += section.header + lineEnd;
        for (const Line& line : section.lines)
            content += line.text + lineEnd;
    }
    // A write-protected file or folder stays as it is, even for root.
    const QFileInfo info(path);
    if (writeProtected(path) || writeProtected(info.absolutePath())) {
        errno = EACCES;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    changed = false;
    return true;
}
