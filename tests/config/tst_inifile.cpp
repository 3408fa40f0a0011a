// SPDX-License-Identifier: GPL-3.0-or-later
// The INI file class: Windows profile reading, in-place writing, atomic replacement.
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Drives IniFile against real files in temporary folders and compares both the values it reads and
// the exact bytes it leaves on disk. Edits go in through WriteString and WriteInteger, and
// UpdateFile puts them in the file and returns whether that worked. The static helpers write and
// read go around IniFile, so they show what is really on disk. The umask and the write hook are
// shared beyond one object, so a test that changes them puts them back before it checks results
// that could end it early.
class TestIniFile : public QObject {
    Q_OBJECT
  private slots:
    void reads_data();
    void reads();
    void missingFileReadsDefaultsAndCreatesNothing();
    void writes_data();
    void writes();
    void everyWrittenValueReadsBack_data();
    void everyWrittenValueReadsBack();
    void longAndNonAsciiValuesRoundTrip();
    void failedReplaceKeepsTheOldFile();
    void permissionsAreKept();
    void newFileTakesTheUmask_data();
    void newFileTakesTheUmask();
    void umaskIsNeverChanged();
    void failedWriteAnywhereKeepsTheOldFile_data();
    void failedWriteAnywhereKeepsTheOldFile();
    void onlyRegularFilesOfBoundedSizeAreRead_data();
    void onlyRegularFilesOfBoundedSizeAreRead();
    void largeFileTakesLittleMoreThanItsSize_data();
    void largeFileTakesLittleMoreThanItsSize();
    void runsOfBlankAndCommentLinesKeepTheirPlace_data();
    void runsOfBlankAndCommentLinesKeepTheirPlace();

  private:
    // The QFile closes when it goes out of scope, so the content is on disk before the caller gets
    // the path. An existing file of that name is emptied first.
    static QString write(const QTemporaryDir& dir, const QByteArray& content) {
        const QString path = dir.path() + "/Pellum.cfg";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    // Opens by path on each call, so after an update it sees the file now under that name.
    static QByteArray read(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

void TestIniFile::reads_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value"); // null: the default
    QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << QByteArray("A") << QByteArray("k")
                           << QByteArray("v");
    QTest::newRow("names ignore case")
        << QByteArray("[system]\nLANGUAGE=2\n") << QByteArray("SYSTEM") << QByteArray("Language")
        << QByteArray("2");
    QTest::newRow("blanks around") << QByteArray("  [ A ]  \n  k  =  v w  \n") << QByteArray("A")
                                   << QByteArray("k") << QByteArray("v w");
    QTest::newRow("quotes removed") << QByteArray("[A]\nk=\" v \"\n") << QByteArray("A")
                                    << QByteArray("k") << QByteArray(" v ");
    // Quotes are taken off as a pair; a single one at the start is part of the value.
    QTest::newRow("unmatched quote kept")
        << QByteArray("[A]\nk=\"v\n") << QByteArray("A") << QByteArray("k") << QByteArray("\"v");
    QTest::newRow("comment line") << QByteArray("[A]\n;k=1\n") << QByteArray("A") << QByteArray("k")
                                  << QByteArray();
    QTest::newRow("first duplicate key wins")
        << QByteArray("[A]\nk=1\nk=2\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
    // The search stays in the first [A]. The key j stands in the second one, so the lookup gives
    // the default.
    QTest::newRow("first duplicate section wins")
        << QByteArray("[A]\nk=1\n[A]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("j")
        << QByteArray();
    QTest::newRow("other section")
        << QByteArray("[B]\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray();
    QTest::newRow("key before any section")
        << QByteArray("k=1\n[A]\n") << QByteArray("A") << QByteArray("k") << QByteArray();
    QTest::newRow("CRLF") << QByteArray("[A]\r\nk=v\r\n") << QByteArray("A") << QByteArray("k")
                          << QByteArray("v");
    QTest::newRow("lone CRs end lines")
        << QByteArray("[A]\rj=1\rk=v\r") << QByteArray("A") << QByteArray("k") << QByteArray("v");
    // The CR ends the line after "k", which leaves a line without an equals sign and a line "=v"
    // without a name. Neither gives k a value.
    QTest::newRow("a CR cuts a key line")
        << QByteArray("[A]\r\nk\r=v\r\n") << QByteArray("A") << QByteArray("k") << QByteArray();
    // The three mark bytes stand before the bracket. Taken as text, they would hide the section
    // header and the lookup would fall to the default.
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[SYSTEM]\r\nLanguage=2\r\n") << QByteArray("SYSTEM")
        << QByteArray("Language") << QByteArray("2");
    // The first equals sign ends the key; later ones belong to the value.
    QTest::newRow("equals in value")
        << QByteArray("[A]\nk=a=b\n") << QByteArray("A") << QByteArray("k") << QByteArray("a=b");
    // QByteArray("") is empty but not null, so this row expects an empty value, not the default.
    QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << QByteArray("A") << QByteArray("k")
                                 << QByteArray("");
}

void TestIniFile::reads() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    const IniFile ini(write(dir, content));
    QCOMPARE(ini.ReadString(section, key, "default"),
             value.isNull() ? QByteArray("default") : value);
}

void TestIniFile::missingFileReadsDefaultsAndCreatesNothing() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pellum.cfg";
    {
        IniFile ini(path);
        QCOMPARE(ini.ReadInteger("SYSTEM", "BaudRate", 9600), 9600);
        QCOMPARE(ini.ReadString("AVR", "MCU", "Atmega1280"), QByteArray("Atmega1280"));
        QVERIFY(ini.UpdateFile()); // nothing written: nothing to do
    }
    // The object is gone by now, so this covers its destructor as well as the reads and
    // UpdateFile.
    QVERIFY(!QFile::exists(path));
    // The whole value has to be a number: "12x" gives the default 5, not 12, while blanks around
    // -3 do no harm.
    const IniFile garbage(write(dir, "[S]\nn=12x\nm= -3 \n"));
    QCOMPARE(garbage.ReadInteger("S", "n", 5), 5);
    QCOMPARE(garbage.ReadInteger("S", "m", 5), -3);
}

// The same three edits are made to each starting file: k=1 and name=abc in S, then k=2 in T. A
// row's "after" is therefore its "before" with those values replaced or added and the other bytes
// untouched.
void TestIniFile::writes_data() {
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray() << QByteArray("[S]\nk=1\nname=abc\n[T]\nk=2\n");
    QTest::newRow("value replaced in place")
        << QByteArray("; comment\n[S]\nk=9\nname=old\nx=y\n\n[T]\nk=2\n[U]\nu=1\n")
        << QByteArray("; comment\n[S]\nk=1\nname=abc\nx=y\n\n[T]\nk=2\n[U]\nu=1\n");
    // New keys go after the last key, before the blank line that separates the sections. The
    // existing T is found and changed, not added again.
    QTest::newRow("key added at end of section")
        << QByteArray("[S]\nx=y\n\n[T]\nk=0\n")
        << QByteArray("[S]\nx=y\nk=1\nname=abc\n\n[T]\nk=2\n");
    QTest::newRow("CRLF kept") << QByteArray("[S]\r\nk=0\r\n")
                               << QByteArray("[S]\r\nk=1\r\nname=abc\r\n[T]\r\nk=2\r\n");
    // The section header keeps its spelling, but a replaced key line is written anew: "K = 0"
    // becomes "k=1", with the caller's case and without the blanks.
    QTest::newRow("names matched without case")
        << QByteArray("[s]\nK = 0\n") << QByteArray("[s]\nk=1\nname=abc\n[T]\nk=2\n");
    // Each line keeps its own end; new lines take the file's first.
    QTest::newRow("lone CRs kept")
        << QByteArray("[S]\rk=0\r") << QByteArray("[S]\rk=1\rname=abc\r[T]\rk=2\r");
    // The replaced k keeps its own LF, while name and the new T section take CR LF from the first
    // line. The lone CR after [U] stays too.
    QTest::newRow("mixed line ends kept")
        << QByteArray("; from Notepad\r\n[S]\nx=y\r\nk=0\n[U]\ru=1\r\n")
        << QByteArray("; from Notepad\r\n[S]\nx=y\r\nk=1\n"
                      "name=abc\r\n[U]\ru=1\r\n[T]\r\nk=2\r\n");
    // If the mark hid the header, S would look absent and a second [S] would be added at the end.
    QTest::newRow("byte-order mark kept, no second section")
        << QByteArray("\xEF\xBB\xBF[S]\r\nk=0\r\n")
        << QByteArray("\xEF\xBB\xBF[S]\r\nk=1\r\nname=abc\r\n[T]\r\nk=2\r\n");
    // The last line has to gain a line end here, or "name=abc" would be joined to "k=1".
    QTest::newRow("no line end after the last line")
        << QByteArray("[S]\nk=0") << QByteArray("[S]\nk=1\nname=abc\n[T]\nk=2\n");
    // Writing the last line again must not add a line end to it.
    QTest::newRow("last line without end stays so")
        << QByteArray("[T]\nk=5\n[S]\nk=1\nname=abc") << QByteArray("[T]\nk=2\n[S]\nk=1\nname=abc");
}

void TestIniFile::writes() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    // A null "before" creates no file, so the path names one that does not exist yet; an empty
    // array that is not null would create an empty file.
    const QString path = before.isNull() ? dir.path() + "/Pellum.cfg" : write(dir, before);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    ini.WriteString("S", "name", "abc");
    ini.WriteInteger("T", "k", 2);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(read(path), after);
}

// Reading trims blanks and removes one pair of quotes around the value. Writing has to add a pair
// of double quotes wherever that would change the value, and the second column shows when it does.
void TestIniFile::everyWrittenValueReadsBack_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("line"); // as written; empty: not checked
    QTest::newRow("plain") << QByteArray("AT") << QByteArray("k=AT");
    // The added outer pair is what reading removes, so the value's own quotes survive.
    QTest::newRow("double-quoted") << QByteArray("\"AT\"") << QByteArray("k=\"\"AT\"\"");
    // Single quotes count as a pair on reading too, so this value also needs the outer double
    // quotes.
    QTest::newRow("single-quoted") << QByteArray("'AT'") << QByteArray("k=\"'AT'\"");
    QTest::newRow("two quotes") << QByteArray("\"\"") << QByteArray();
    // One quote is not a pair, so nothing would be removed and nothing is added.
    QTest::newRow("one quote") << QByteArray("\"") << QByteArray("k=\"");
    QTest::newRow("mixed quotes kept") << QByteArray("\"a'") << QByteArray("k=\"a'");
    // Without the quotes the leading blank would be trimmed away on reading.
    QTest::newRow("leading blank") << QByteArray(" a") << QByteArray("k=\" a\"");
    QTest::newRow("trailing blanks") << QByteArray("a  ") << QByteArray();
    QTest::newRow("tab at the ends") << QByteArray("\ta\t") << QByteArray();
    QTest::newRow("only blanks") << QByteArray("   ") << QByteArray();
    QTest::newRow("quotes inside blanks") << QByteArray(" \"x\" ") << QByteArray();
    QTest::newRow("equals first") << QByteArray("=a=b") << QByteArray("k==a=b");
    // On disk the value follows "k=", so a semicolon or bracket at its start is not at the start
    // of the line and cannot make it a comment or a header.
    QTest::newRow("semicolon first") << QByteArray(";not a comment") << QByteArray();
    QTest::newRow("bracket first") << QByteArray("[cmd0]") << QByteArray();
    QTest::newRow("empty") << QByteArray("") << QByteArray("k=");
    QTest::newRow("non-ascii") << QByteArray(" \xE5\x91\xBD\xE4\xBB\xA4 ") << QByteArray();
    // 1 blank, 4498 letters and 1 single quote make 4500 bytes. The leading blank calls for quotes
    // around a long value.
    QTest::newRow("4500 bytes") << QByteArray(" " + QByteArray(4498, 'x') + "'") << QByteArray();
}

void TestIniFile::everyWrittenValueReadsBack() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = write(dir, "[S]\nk=old\n");
    {
        IniFile ini(path);
        ini.WriteString("S", "k", value);
        // Replacing a line and adding one are separate cases, so the same value goes through both.
        ini.WriteString("S", "other", value); // a new key, added at the section's end
        QVERIFY(ini.UpdateFile());
    }
    // A second object reads the file again, so the values come from disk and not from the first
    // object's memory.
    const IniFile ini(path);
    QCOMPARE(ini.ReadString("S", "k", "missing"), value);
    QCOMPARE(ini.ReadString("S", "other", "missing"), value);
    if (!line.isEmpty())
        QCOMPARE(read(path).split('\n').at(1), line);
}

void TestIniFile::longAndNonAsciiValuesRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pellum.cfg";
    // The END marker makes a value cut short easy to tell from a whole one; the total is 5003
    // bytes.
    const QByteArray longValue = QByteArray(5000, 'A') + "END";
    const QByteArray chinese = "\xE5\x91\xBD\xE4\xBB\xA4\xE4\xB8\xB2";
    {
        IniFile ini(path);
        ini.WriteString("cmd0", "cmd", longValue);
        ini.WriteString("cmd0", "prj", chinese);
        // A line feed inside a value would end its line in the file and cut the value there. It is
        // stored as a blank, so this one value does not come back as it was given.
        ini.WriteString("cmd0", "txt", "two\nlines");
        QVERIFY(ini.UpdateFile());
    }
    const IniFile ini(path);
    QCOMPARE(ini.ReadString("cmd0", "cmd", {}), longValue);
    QCOMPARE(ini.ReadString("cmd0", "prj", {}), chinese);
    QCOMPARE(ini.ReadString("cmd0", "txt", {}), QByteArray("two lines"));
}

void TestIniFile::failedReplaceKeepsTheOldFile() {
    QTemporaryDir dir;
    const QByteArray old = "[S]\nk=0\n";
    const QString path = write(dir, old);
    // Replacing a file by renaming needs write permission on the folder, not on the file. A
    // read-only file must therefore be refused on purpose, or the update would go through.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(read(path), old);
    // A folder that cannot be written keeps its file too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Now the file is writable but no new file can be made beside it.
    chmod(QFile::encodeName(dir.path()).constData(), 0555);
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(read(path), old);
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    // The edit made before the two failures is still held by the object, so the same call succeeds
    // once the folder is writable.
    QVERIFY(ini.UpdateFile());
    QCOMPARE(read(path), QByteArray("[S]\nk=1\n"));
}

void TestIniFile::permissionsAreKept() {
    QTemporaryDir dir;
    const QString path = write(dir, "[S]\nk=0\n");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement that
    // did not carry the mode over would show.
    chmod(QFile::encodeName(path).constData(), 0640);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    QVERIFY(ini.UpdateFile());
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    QCOMPARE(st.st_mode & 0777, 0640u);
}

// A new file starts from 0666 and loses the bits of the mask: 0666 without 022 is 0644, without
// 077 is 0600, without 002 is 0664.
void TestIniFile::newFileTakesTheUmask_data() {
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("mode");
    QTest::newRow("022") << 022u << 0644u;
    QTest::newRow("077") << 077u << 0600u;
    QTest::newRow("002") << 002u << 0664u;
}

void TestIniFile::newFileTakesTheUmask() {
    QFETCH(uint, mask);
    QFETCH(uint, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("Pellum.cfg");
    const mode_t previous = umask(mask);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    const bool written = ini.UpdateFile();
    // The old mask comes back before the first check, because a failed QVERIFY returns from the
    // function and would leave the mask changed for later tests.
    umask(previous);
    QVERIFY(written);
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(uint(st.st_mode & 0777), mode);
}

void TestIniFile::umaskIsNeverChanged() {
    // Another thread looks at the process's umask (the kernel's view, without changing it)
    // all the while new files are written.
    const auto currentMask = [] {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return line.mid(6).trimmed().toInt(nullptr, 8);
        // -1 means no reading was possible; the watcher ignores it instead of counting it as a
        // changed mask.
        return -1;
    };
    // Set before the watcher starts, so that 022 is the one correct reading during the whole loop.
    const mode_t previous = umask(022);
    std::atomic<bool> done{false};
    std::atomic<int> seenOther{0};
    std::thread watcher([&] {
        while (!done)
            if (const int m = currentMask(); m >= 0 && m != 022)
                ++seenOther;
    });
    QTemporaryDir dir;
    // A new name on each round makes every update create a file, the case in which the mask
    // matters. Many rounds give the watcher more chances to catch a short change.
    for (int i = 0; i < 300; ++i) {
        const QString path = dir.filePath(QStringLiteral("Pellum%1.cfg").arg(i));
        IniFile ini(path);
        ini.WriteInteger("S", "k", i);
        QVERIFY(ini.UpdateFile());
    }
    // The flag must be set before join, or the watcher would loop on and join would not return.
    done = true;
    watcher.join();
    umask(previous);
    QCOMPARE(seenOther.load(), 0);
}

void TestIniFile::failedWriteAnywhereKeepsTheOldFile_data() {
    QTest::addColumn<int>("failAfter"); // bytes written before the disk is full
    QTest::addColumn<int>("error");
    QTest::newRow("full at once") << 0 << ENOSPC;
    QTest::newRow("full after 4096 bytes") << 4096 << ENOSPC;
    // The test replaces -1 by the size of the new file less one byte, which it can work out only
    // after building the content.
    QTest::newRow("full one byte before the end") << -1 << ENOSPC;
    QTest::newRow("I/O error") << 100 << EIO;
}

void TestIniFile::failedWriteAnywhereKeepsTheOldFile() {
    QFETCH(int, failAfter);
    QFETCH(int, error);
    QTemporaryDir dir;
    // The 60 sections make a file of 2886 bytes that grows to 4506 with the edits, so the limits
    // of 100 and 4096 bytes both fall inside the write.
    QByteArray old = "[LIST]\ncount=60\n";
    for (int i = 0; i < 60; ++i)
        old += "[cmd" + QByteArray::number(i) + "]\nprj=p\ncmd=59 48 01 FE 02 00 FF FF\ntxt=t\n";
    const QString path = write(dir, old);
    IniFile ini(path);
    for (int i = 0; i < 60; ++i)
        ini.WriteString("cmd" + QByteArray::number(i), "txt", "a longer comment than before");
    // The new text has 28 characters in place of 1, so each of the 60 sections grows by 27 bytes:
    // 2886 + 1620 - 1 = 4505, and just the last byte finds no room.
    if (failAfter < 0)
        failAfter = int(old.size() + 60 * 27 - 1);
    qsizetype total = 0;
    // A write larger than the room left returns a short count, and the next one fails with the
    // row's error. IniFile must go on after a short count to notice the failure. The hook refers
    // to local variables, so it must be removed before they go out of scope.
    IniFile::SetWriteForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        // The disk takes what fits, then refuses, as write(2) does.
        const qsizetype room = failAfter - total;
        if (room <= 0) {
            errno = error;
            return -1;
        }
        const ssize_t n = ::write(fd, data, std::min<size_t>(size, size_t(room)));
        total += n;
        return n;
    });
    const bool updated = ini.UpdateFile();
    // Taken at once, since later calls may overwrite errno.
    const int reported = errno;
    IniFile::SetWriteForTesting({});
    QVERIFY(!updated);
    QCOMPARE(reported, error);
    QCOMPARE(read(path), old);
    // A partly written temporary file must be gone too. Hidden files are listed so that a name
    // starting with a dot would be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pellum.cfg"});
    QVERIFY(ini.UpdateFile()); // with room again, the same edits go through
    // Finds the new text of section cmd58 directly followed by the next header, so the edits reach
    // the end of the file and the sections stay in order.
    QVERIFY(read(path).contains("txt=a longer comment than before\n[cmd59]"));
}

void TestIniFile::onlyRegularFilesOfBoundedSizeAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("FIFO") << "fifo"
                          << "Not a regular file";
    QTest::newRow("link to an endless device") << "zero"
                                               << "Not a regular file";
    QTest::newRow("folder") << "folder"
                            << "Not a regular file";
    QTest::newRow("over the size bound") << "huge" << QString::fromLocal8Bit(strerror(EFBIG));
    QTest::newRow("no permission to read")
        << "unreadable" << QString::fromLocal8Bit(strerror(EACCES));
    // A file that does not exist is an ordinary first start and leaves the problem text empty.
    QTest::newRow("not there") << "missing"
                               << "";
}

void TestIniFile::onlyRegularFilesOfBoundedSizeAreRead() {
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pellum.cfg";
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        QCOMPARE(mkfifo(name.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "huge")
        QCOMPARE(truncate(QFile::encodeName(write(dir, "[S]\nk=1\n")).constData(),
                          IniFile::kMaxFileSize + 1),
                 0); // sparse: no disk space taken
    else if (kind == "unreadable") {
        write(dir, "[S]\nk=1\n");
        // Write permission alone makes the file present but unreadable for its owner.
        chmod(name.constData(), 0200);
        if (geteuid() == 0)
            QSKIP("root reads any file");
    }
    const IniFile ini(path); // must not block on a FIFO or read /dev/zero forever
    QCOMPARE(ini.ReadProblem(), problem);
    // The over-long and the unreadable file do hold k=1, so getting 7 shows that nothing of a
    // refused file is used.
    QCOMPARE(ini.ReadInteger("S", "k", 7), 7);
}

// The repeated lines come to about 15 or 16 MB per row, and to about 21 MB for the numbered keys,
// large enough for a cost per line to stand out from other memory use.
void TestIniFile::largeFileTakesLittleMoreThanItsSize_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("short keys") << QByteArray("k%1=v\n") << 2000000;
    QTest::newRow("empty lines") << QByteArray("\n") << 16000000;
    QTest::newRow("empty CR LF lines") << QByteArray("\r\n") << 8000000;
    QTest::newRow("blank lines") << QByteArray(" \t\n") << 5000000;
    QTest::newRow("comments") << QByteArray(";\n") << 8000000;
}

void TestIniFile::largeFileTakesLittleMoreThanItsSize() {
    // Millions of short lines: the memory a file takes grows with its bytes, not per line
    // in objects of their own.
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pellum.cfg";
    {
        std::ofstream out(QFile::encodeName(path).constData());
        // The keys near the start and at the end are looked up later, to show that the whole file
        // was taken in and not just its beginning.
        out << "[SYSTEM]\nLanguage=2\n[big]\nfirst=1\n";
        const bool numbered = line.contains("%1");
        for (int i = 0; i < count; ++i)
            out << (numbered ? QByteArray(line).replace("%1", QByteArray::number(i)) : line)
                       .constData();
        out << "last=v\n";
    }
    const qint64 size = QFileInfo(path).size();
    // The second number in statm is the count of resident pages, so it is multiplied by the page
    // size to get bytes.
    auto residentBytes = [] {
        std::ifstream statm("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return qint64(resident) * sysconf(_SC_PAGESIZE);
    };
    const qint64 before = residentBytes();
    IniFile ini(path);
    // Measured right after construction, before the lookups and the write can add memory of their
    // own.
    const qint64 used = residentBytes() - before;
    QCOMPARE(ini.ReadInteger("SYSTEM", "Language", 1), 2);
    QCOMPARE(ini.ReadString("big", "first", {}), QByteArray("1"));
    QCOMPARE(ini.ReadString("big", "last", {}), QByteArray("v"));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) // a sanitizer keeps memory
    // of its own beside each allocation
    QVERIFY2(used < 4 * size, qPrintable(QString("%1 bytes for a file of %2").arg(used).arg(size)));
#else
    Q_UNUSED(used);
    Q_UNUSED(size);
#endif
    // Written back, the file is the same bytes with the new key after the last one.
    ini.WriteString("big", "new", "w");
    QVERIFY(ini.UpdateFile());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // "new=w" and its line feed are 6 bytes; any other difference in size means that existing
    // lines were changed.
    QCOMPARE(text.size(), size + 6);
    QVERIFY(text.endsWith("last=v\nnew=w\n"));
}

// A new key goes after the last line of the section that is not blank. Comments count as such
// lines, so the key follows a comment but stands before the blank lines at the end.
void TestIniFile::runsOfBlankAndCommentLinesKeepTheirPlace_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("blank lines after the keys stay after the new one")
        << QByteArray("[S]\na=1\n\n\n[T]\n") << QByteArray("[S]\na=1\nk=v\n\n\n[T]\n");
    // A line with just a blank and CR LF counts as blank and keeps its bytes; the new key takes LF
    // from the first line.
    QTest::newRow("a comment, then blank lines")
        << QByteArray("[S]\na=1\n;note\n \r\n\n[T]\n")
        << QByteArray("[S]\na=1\n;note\nk=v\n \r\n\n[T]\n");
    QTest::newRow("blank lines, then a comment")
        << QByteArray("[S]\n\n\n;note\n[T]\n") << QByteArray("[S]\n\n\n;note\nk=v\n[T]\n");
    // The commented line must neither be found as k nor be overwritten, so a real key is added
    // below it.
    QTest::newRow("a comment that looks like a key")
        << QByteArray("[S]\n\n;k=old\n\n") << QByteArray("[S]\n\n;k=old\nk=v\n\n");
    // The comment gains a line end first, otherwise the new key would become part of it.
    QTest::newRow("comment without a line end")
        << QByteArray("[S]\n\n;c") << QByteArray("[S]\n\n;c\nk=v\n");
    QTest::newRow("CR LF blank lines")
        << QByteArray("[S]\r\n;c\r\n\r\n\r\n") << QByteArray("[S]\r\n;c\r\nk=v\r\n\r\n\r\n");
}

void TestIniFile::runsOfBlankAndCommentLinesKeepTheirPlace() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = write(dir, before);
    IniFile ini(path);
    // Shows that k is absent before the write, so the row tests adding a key and not replacing
    // one.
    QCOMPARE(ini.ReadString("S", "k", "none"), QByteArray("none"));
    ini.WriteString("S", "k", "v");
    QVERIFY(ini.UpdateFile());
    QCOMPARE(read(path), after);
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
