// A Windows-style INI file read once and replaced in one step: values keep their place,
// new keys go to the end of their section, new sections to the end of the file, and
// everything the program does not know (comments, order, other sections) stays as it was.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

class IniFile {
  public:
    // Reads the file when it exists; creates nothing.
    explicit IniFile(const QString& path);

    int32_t ReadInteger(const QByteArray& section, const QByteArray& key, int32_t fallback) const;
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& fallback) const;
    void WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value);
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // Replaces the file atomically with everything written so far (nothing happens when
    // nothing was written). False when the file could not be replaced: the old one is intact.
    bool UpdateFile();
    const QString& Path() const { return path; }
    // From now on the file lives at `newPath`: the next UpdateFile writes all of it there
    // (a file read from one place and kept in another, such as a starting configuration).
    void MoveTo(const QString& newPath);

  private:
    struct Line {
        QByteArray text;
        QByteArray key; // lower-cased name of a key line; empty for any other line
    };
    struct Section {
        QByteArray header; // the "[name]" line; empty for the lines before the first section
        QList<Line> lines;
        QHash<QByteArray, qsizetype> keys; // first line of each key
    };

    const Line* find(const QByteArray& section, const QByteArray& key) const;
    // A key line's value: blanks trimmed, one pair of matching quotes removed.
    static QByteArray valueOf(const Line& line);
    Section& sectionForWrite(const QByteArray& name);

    QString path;
    QByteArray lineEnd = "\n";
    QList<Section> sections;
    QHash<QByteArray, qsizetype> sectionIndex; // first section of each name
    bool changed = false;
};
