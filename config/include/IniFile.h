// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows-style INI file read once and replaced in one step: values keep their place,
// new keys go to the end of their section, new sections to the end of the file, and
// everything the program does not know (comments, order, other sections, a byte-order mark,
// each line's own line end) stays as it was.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

class IniFile {
  public:
    // A larger file is refused: no settings file of this program comes near it.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    // Reads the file when it exists; creates nothing. Only a regular file is read, without
    // waiting on it.
    explicit IniFile(const QString& path);

    // Why a file that is there could not be read ("Permission denied", "File too large",
    // "Not a regular file"); empty when it was read or is not there at all.
    const QString& ReadProblem() const { return readProblem; }
    // The file's bytes as read, without the byte-order mark.
    QByteArrayView Text() const;

    int32_t ReadInteger(const QByteArray& section, const QByteArray& key, int32_t fallback) const;
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& fallback) const;
    // The value of a key that is there; nothing for a missing one.
    std::optional<QByteArray> Find(const QByteArray& section, const QByteArray& key) const;
    void WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value);
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // Replaces the file atomically with everything written so far (nothing happens when
    // nothing was written). False when the file could not be replaced, errno saying why:
    // the old file is then exactly as it was.
    bool UpdateFile();
    const QString& Path() const { return path; }
    // From now on the file lives at `newPath`: the next UpdateFile writes all of it there
    // (a file read from one place and kept in another, such as a starting configuration).
    void MoveTo(const QString& newPath);

    // Tests stand in for write(2) while the new file is filled (a full disk, say); an empty
    // function restores the real one.
    using WriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;
    static void SetWriteForTesting(WriteCall write);

  private:
    // A line as a place in the text read, or in the text the program wrote: millions of
    // lines cost a few bytes each beyond the file's own size, and a run of lines that are
    // neither keys nor section names (blank lines, comments) is one entry whatever its length.
    struct Line {
        uint32_t start = 0;         // in `content`, or in `written` for a line the program wrote
        uint32_t length : 28 = 0;   // without its (last) line end
        uint32_t endLength : 2 = 0; // the line end after it: 0 (none), 1 (CR or LF), 2 (CR LF)
        uint32_t byProgram : 1 = 0;
        uint32_t filler : 1 = 0; // no key: a run of blank and comment lines, line ends inside
    };
    struct Section {
        Line header;         // the "[name]" line
        bool headed = false; // none for the lines before the first section
        std::vector<Line> lines;
    };

    QByteArrayView textOf(const Line& line) const;
    QByteArrayView endOf(const Line& line) const;
    Line lineByProgram(const QByteArray& text, QByteArrayView end);
    void readFrom(const QString& file);
    void parse();
    const Section* findSection(const QByteArray& name) const;
    const Line* find(const QByteArray& section, const QByteArray& key) const;
    // A key line's value: blanks trimmed, one pair of matching quotes removed.
    QByteArray valueOf(const Line& line) const;
    Section& sectionForWrite(const QByteArray& name);
    // Splits blank lines off the end of the section's last run of filler lines, so that a new
    // key can go before them.
    void splitTrailingBlanks(Section& section);
    QByteArray compose() const;

    QString path;
    QString readProblem;
    QByteArray content; // the file as read, byte-order mark included
    QByteArray written; // the lines the program wrote, each with its line end
    bool byteOrderMark = false;
    QByteArray lineEnd = "\n"; // for new lines: the file's first line end
    std::vector<Section> sections;
    // Sections by lower-cased name, the first of each name: those read are found by the
    // hash of their name (a few bytes each), those the program added by name.
    std::vector<std::pair<size_t, qsizetype>> readSections;
    QHash<QByteArray, qsizetype> addedSections;
    bool changed = false;
};
