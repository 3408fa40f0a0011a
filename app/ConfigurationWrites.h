// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps in Pellum.cfg, taken from the controls on the window's thread and
// written to the file wherever the disk may be waited for.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

class IniFile;

class ConfigurationWrites {
  public:
    void Integer(const QByteArray& section, const char* key, int32_t value);
    // Written when it differs from what a file without it means, or the file has it already:
    // a file from before the key (or from Windows) comes back as it was.
    void IntegerUnlessDefault(const QByteArray& section, const char* key, int32_t value,
                              int32_t fallback);
    // A text the user left as it was keeps the bytes it was read from.
    void Text(const QByteArray& section, const char* key, const QString& value);
    // As Text, but an empty one only where the file has the key already.
    void TextUnlessEmpty(const QByteArray& section, const char* key, const QString& value);
    bool operator==(const ConfigurationWrites&) const = default;

    // Reads the starting file (`startingPath`), puts these values into it in their order and
    // replaces `path` with it in one step, making `folder` first. The old file stays on a
    // failure; false then, with the reason. Waits for the disk: never on the window's thread
    // while the window runs.
    bool Store(const QString& startingPath, const QString& path, const QString& folder,
               QString& failure) const;

  private:
    enum class Kind { Integer, IntegerUnlessDefault, Text, TextUnlessEmpty };
    struct Write {
        QByteArray section;
        QByteArray key;
        Kind kind = Kind::Integer;
        int32_t value = 0;
        int32_t fallback = 0;
        QString text;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> writes;
};

// One window's writes of its file, from any thread, one at a time and newest first: a write
// that comes after a newer one was stored is dropped, so that a write of the running window
// still on its way never replaces what the close wrote.
class ConfigurationStore {
  public:
    // Stores `writes` unless a newer `generation` was stored already (true then, as nothing
    // was lost); waits for a store in progress first. Waits for the disk.
    bool StoreNewest(const ConfigurationWrites& writes, uint64_t generation,
                     const QString& startingPath, const QString& path, const QString& folder,
                     QString& failure);

  private:
    std::mutex lock;
    uint64_t stored = 0; // the newest generation in the file
};
