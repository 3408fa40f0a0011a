// SPDX-License-Identifier: GPL-3.0-or-later
// ConfigurationWrites: the values in their order, applied to the INI file and stored whole.
#include "ConfigurationWrites.h"

#include "IniFile.h"
#include "LocaleCodec.h"

#include <QDir>
#include <cerrno>
#include <cstring>

void ConfigurationWrites::Integer(const QByteArray& section, const char* key, int32_t value) {
    writes.push_back({section, key, Kind::Integer, value, 0, {}});
}

void ConfigurationWrites::IntegerUnlessDefault(const QByteArray& section, const char* key,
                                               int32_t value, int32_t fallback) {
    writes.push_back({section, key, Kind::IntegerUnlessDefault, value, fallback, {}});
}

void ConfigurationWrites::Text(const QByteArray& section, const char* key, const QString& value) {
    writes.push_back({section, key, Kind::Text, 0, 0, value});
}

void ConfigurationWrites::TextUnlessEmpty(const QByteArray& section, const char* key,
                                          const QString& value) {
    writes.push_back({section, key, Kind::TextUnlessEmpty, 0, 0, value});
}

bool ConfigurationWrites::Store(const QString& startingPath, const QString& path,
                                const QString& folder, QString& failure) const {
    // Unknown sections and keys of the starting file go along into the user's own.
    IniFile ini(startingPath);
    if (!ini.ReadProblem().isEmpty()) {
        // It could be read at start-up: writing now would lose what the program does not know.
        failure = ini.ReadProblem();
        return false;
    }
    // The charset of the file's texts: the locale's, or GB18030 for a file that is not valid
    // in it (a file from a Chinese Windows system holds GBK, which GB18030 contains).
    const QByteArray locale = LocaleCodec::CharsetName();
    const QByteArray charset =
        LocaleCodec::IsValid(ini.Text(), locale) ? locale : QByteArrayLiteral("GB18030");
    ini.MoveTo(path);
    QDir().mkpath(folder); // an installed copy's folder is made when first needed
    for (const Write& write : writes) {
        switch (write.kind) {
        case Kind::Integer:
            ini.WriteInteger(write.section, write.key, write.value);
            break;
        case Kind::IntegerUnlessDefault:
            if (write.value != write.fallback || ini.Find(write.section, write.key))
                ini.WriteInteger(write.section, write.key, write.value);
            break;
        case Kind::TextUnlessEmpty:
            if (write.text.isEmpty() && !ini.Find(write.section, write.key))
                break;
            [[fallthrough]];
        case Kind::Text:
            // Decoding and encoding again could change bytes the user never touched (a byte
            // the charset cannot decode, say).
            if (const auto old = ini.Find(write.section, write.key);
                old && LocaleCodec::ToQString(*old, charset) == write.text)
                break;
            ini.WriteString(write.section, write.key,
                            LocaleCodec::FromQString(write.text, charset));
            break;
        }
    }
    if (!ini.UpdateFile()) {
        failure = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}

bool ConfigurationStore::StoreNewest(const ConfigurationWrites& writes, uint64_t generation,
                                     const QString& startingPath, const QString& path,
                                     const QString& folder, QString& failure) {
    const std::lock_guard hold(lock);
    if (generation <= stored)
        return true;
    if (!writes.Store(startingPath, path, folder, failure))
        return false;
    stored = generation;
    return true;
}
