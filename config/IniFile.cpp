// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing, in-place editing and atomic replacement of an INI file.
#include "IniFile.h"

#include "WholeNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A test sets it while files may be written on another thread (the settings are saved on a
// thread of the pool): each write takes a copy under the lock.
std::mutex writeCallLock;
IniFile::WriteCall& writeCallSlot() {
    static IniFile::WriteCall call;
    return call;
}
IniFile::WriteCall writeCall() {
    const std::lock_guard lock(writeCallLock);
    return writeCallSlot();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Blank lines only (a run of them has its line ends inside).
bool isBlankText(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isBlank(c) || c == '\n'; });
}

QByteArrayView trimmedBlanks(QByteArrayView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The lower-cased name of a "[name]" line; nothing for any other line.
std::optional<QByteArray> sectionName(QByteArrayView line) {
    const QByteArrayView t = trimmedBlanks(line);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return trimmedBlanks(t.sliced(1, (close < 0 ? t.size() : close) - 1)).toByteArray().toLower();
}

// The name of a key line as written; empty for any other line.
QByteArrayView keyName(QByteArrayView line) {
    const QByteArrayView t = trimmedBlanks(line);
    if (t.isEmpty() || t.startsWith(';'))
        return {};
    const qsizetype equals = t.indexOf('=');
    if (equals <= 0)
        return {};
    return trimmedBlanks(t.first(equals));
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

size_t nameHash(const QByteArray& lowerName) {
    return qHash(lowerName);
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

QString systemText(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Writes all of `data`, or fails with errno set (a full disk: ENOSPC).
bool writeAll(int fd, QByteArrayView data) {
    const char* at = data.data();
    qsizetype left = data.size();
    const IniFile::WriteCall call = writeCall();
    while (left > 0) {
        const ssize_t n = call ? call(fd, at, size_t(left)) : ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}
} // namespace

void IniFile::SetWriteForTesting(WriteCall write) {
    const std::lock_guard lock(writeCallLock);
    writeCallSlot() = std::move(write);
}

IniFile::IniFile(const QString& path) : path(path) {
    sections.push_back(Section{});
    if (!path.isEmpty())
        readFrom(path);
    parse();
}

void IniFile::readFrom(const QString& file) {
    // Without blocking: a FIFO in the file's place must not hold the program up.
    const int fd =
        open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            readProblem = systemText(errno);
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        readProblem = systemText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        readProblem = QStringLiteral("Not a regular file");
    } else if (st.st_size > kMaxFileSize) {
        readProblem = systemText(EFBIG);
    } else {
        content.resize(qsizetype(st.st_size) + 1);
        qsizetype used = 0;
        for (;;) {
            if (used == content.size()) {
                if (used > kMaxFileSize) {
                    readProblem = systemText(EFBIG); // it grew while it was read
                    break;
                }
                content.resize(std::min<qsizetype>(used * 2 + 4096, kMaxFileSize + 1));
            }
            const ssize_t n = read(fd, content.data() + used, size_t(content.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                readProblem = systemText(errno);
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        content.resize(used);
    }
    close(fd);
    if (!readProblem.isEmpty())
        content = QByteArray();
    else if (content.capacity() - content.size() > 4096)
        content.squeeze(); // the file shrank while it was read
}

void IniFile::parse() {
    const qsizetype size = content.size();
    qsizetype at = 0;
    if (content.startsWith(kByteOrderMark)) {
        byteOrderMark = true;
        at = 3;
    }
    bool firstEnd = true;
    // Windows' profile functions end a line at CR, LF or CR LF.
    while (at < size) {
        qsizetype end = at;
        const char* data = content.constData();
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        uint8_t endLength = 0;
        if (end < size)
            endLength = (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
        if (endLength > 0 && firstEnd) {
            lineEnd = content.sliced(end, endLength);
            firstEnd = false;
        }
        Line line{uint32_t(at), uint32_t(end - at), endLength, false, false};
        if (const auto name = sectionName(textOf(line))) {
            sections.push_back(Section{line, true, {}});
            readSections.emplace_back(nameHash(*name), qsizetype(sections.size() - 1));
        } else if (!keyName(textOf(line)).isEmpty()) {
            sections.back().lines.push_back(line);
        } else if (std::vector<Line>& lines = sections.back().lines;
                   !lines.empty() && lines.back().filler) {
            lines.back().length = uint32_t(end - lines.back().start); // the run goes on
            lines.back().endLength = endLength;
        } else {
            line.filler = true;
            lines.push_back(line);
        }
        at = end + endLength;
    }
    // Stable: the first of duplicate sections comes first among those of its hash.
    std::stable_sort(readSections.begin(), readSections.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    readSections.shrink_to_fit();
}

QByteArrayView IniFile::Text() const {
    return QByteArrayView(content).sliced(byteOrderMark ? 3 : 0);
}

QByteArrayView IniFile::textOf(const Line& line) const {
    const QByteArray& text = line.byProgram ? written : content;
    return QByteArrayView(text.constData() + line.start, line.length);
}

QByteArrayView IniFile::endOf(const Line& line) const {
    const QByteArray& text = line.byProgram ? written : content;
    return QByteArrayView(text.constData() + line.start + line.length, line.endLength);
}

IniFile::Line IniFile::lineByProgram(const QByteArray& text, QByteArrayView end) {
    const Line line{uint32_t(written.size()), uint32_t(text.size()), uint8_t(end.size()), true,
                    false};
    written += text;
    written += end;
    return line;
}

const IniFile::Section* IniFile::findSection(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    const size_t hash = nameHash(lower);
    auto it = std::lower_bound(readSections.begin(), readSections.end(), hash,
                               [](const auto& entry, size_t h) { return entry.first < h; });
    for (; it != readSections.end() && it->first == hash; ++it)
        if (sectionName(textOf(sections[size_t(it->second)].header)) == lower)
            return &sections[size_t(it->second)];
    const auto added = addedSections.constFind(lower);
    return added == addedSections.cend() ? nullptr : &sections[size_t(*added)];
}

const IniFile::Line* IniFile::find(const QByteArray& section, const QByteArray& key) const {
    const Section* found = findSection(section);
    if (!found)
        return nullptr;
    const QByteArrayView wanted = trimmedBlanks(key);
    for (const Line& line : found->lines)
        if (!line.filler && sameName(keyName(textOf(line)), wanted))
            return &line; // the first of duplicate keys wins
    return nullptr;
}

std::optional<QByteArray> IniFile::Find(const QByteArray& section, const QByteArray& key) const {
    const Line* line = find(section, key);
    return line ? std::optional<QByteArray>(valueOf(*line)) : std::nullopt;
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& fallback) const {
    return Find(section, key).value_or(fallback);
}

QByteArray IniFile::valueOf(const Line& line) const {
    const QByteArrayView text = textOf(line);
    QByteArrayView value = trimmedBlanks(text.sliced(text.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

int32_t IniFile::ReadInteger(const QByteArray& section, const QByteArray& key,
                             int32_t fallback) const {
    const std::optional<QByteArray> value = Find(section, key);
    return value ? WholeNumber(QByteArrayView(*value)).value_or(fallback) : fallback;
}

IniFile::Section& IniFile::sectionForWrite(const QByteArray& name) {
    if (const Section* found = findSection(name))
        return sections[size_t(found - sections.data())];
    sections.push_back(Section{lineByProgram('[' + name + ']', lineEnd), true, {}});
    addedSections.insert(name.toLower(), qsizetype(sections.size() - 1));
    return sections.back();
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& value) {
    changed = true;
    Section& s = sectionForWrite(section);
    const QByteArray text = key + '=' + quotedIfNeeded(singleLine(value));
    const QByteArrayView wanted = trimmedBlanks(key);
    for (Line& old : s.lines) {
        if (!old.filler && sameName(keyName(textOf(old)), wanted)) {
            old = lineByProgram(text, endOf(old).toByteArray()); // the line keeps its own end
            return;
        }
    }
    const Line line = lineByProgram(text, lineEnd);
    // After the section's last non-blank line, so that blank lines between sections stay.
    splitTrailingBlanks(s);
    size_t at = s.lines.size();
    while (at > 0 && isBlankText(textOf(s.lines[at - 1])))
        --at;
    s.lines.insert(s.lines.begin() + qsizetype(at), line);
}

void IniFile::splitTrailingBlanks(Section& section) {
    if (section.lines.empty() || !section.lines.back().filler)
        return;
    Line& run = section.lines.back();
    const QByteArrayView text = textOf(run);
    qsizetype lastText = text.size();
    while (lastText > 0 && (isBlank(text[lastText - 1]) || text[lastText - 1] == '\n'))
        --lastText;
    if (lastText == 0)
        return; // blank all through
    qsizetype lineEndAt = lastText;
    while (lineEndAt < text.size() && text[lineEndAt] != '\n' && text[lineEndAt] != '\r')
        ++lineEndAt;
    if (lineEndAt == text.size())
        return; // the last line has text: nothing blank after it
    const uint32_t endLength = text.sliced(lineEndAt).startsWith("\r\n") ? 2 : 1;
    Line blanks = run;
    blanks.start = run.start + uint32_t(lineEndAt) + endLength;
    blanks.length = uint32_t(text.size() - lineEndAt - endLength);
    run.length = uint32_t(lineEndAt);
    run.endLength = endLength;
    section.lines.push_back(blanks);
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

QByteArray IniFile::compose() const {
    QByteArray out;
    out.reserve(content.size() + written.size() + 64);
    if (byteOrderMark)
        out += kByteOrderMark;
    bool ended = true; // the last line put out ended with a line end
    auto put = [&](const Line& line) {
        if (!ended)
            out += lineEnd; // a last line without its end is followed by more now
        out += textOf(line);
        const QByteArrayView end = endOf(line);
        out += end;
        ended = !end.isEmpty();
    };
    for (const Section& section : sections) {
        if (section.headed)
            put(section.header);
        for (const Line& line : section.lines)
            put(line);
    }
    return out;
}

bool IniFile::UpdateFile() {
    if (!changed)
        return true;
    const QByteArray out = compose();
    // A write-protected file or folder stays as it is, even for root.
    const QFileInfo info(path);
    if (writeProtected(path) || writeProtected(info.absolutePath())) {
        errno = EACCES;
        return false;
    }
    // The new text goes into a file of its own in the same folder, which replaces the old one
    // only once all of it is on the disk: a failure anywhere leaves the old file as it was.
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    QByteArray temporary;
    int fd = -1;
    // Created with 0666 for the kernel to apply the umask, as any new file gets it; the
    // process-wide umask is never changed (other threads would see it).
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            folder + "/.Pellum." + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // A file that is there keeps its own permissions.
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target);
    const bool keepMode = stat(targetName.constData(), &old) == 0;
    // The temporary file goes again on any failure; errno keeps the failure's reason.
    auto discard = [&] {
        const int error = errno;
        unlink(temporary.constData());
        errno = error;
        return false;
    };
    if ((keepMode && fchmod(fd, old.st_mode & 07777) != 0) || !writeAll(fd, out) ||
        fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return discard();
    }
    if (close(fd) != 0 || rename(temporary.constData(), targetName.constData()) != 0)
        return discard();
    changed = false;
    return true;
}
