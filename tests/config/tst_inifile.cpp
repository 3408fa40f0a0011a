// The INI file class: Windows profile reading, in-place writing, atomic replacement.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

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

  private:
    static QString write(const QTemporaryDir& dir, const QByteArray& content) {
        const QString path = dir.path() + "/Pellum.cfg";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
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
    QTest::newRow("unmatched quote kept")
        << QByteArray("[A]\nk=\"v\n") << QByteArray("A") << QByteArray("k") << QByteArray("\"v");
    QTest::newRow("comment line") << QByteArray("[A]\n;k=1\n") << QByteArray("A") << QByteArray("k")
                                  << QByteArray();
    QTest::newRow("first duplicate key wins")
        << QByteArray("[A]\nk=1\nk=2\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
    QTest::newRow("first duplicate section wins")
        << QByteArray("[A]\nk=1\n[A]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("j")
        << QByteArray();
    QTest::newRow("other section")
        << QByteArray("[B]\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray();
    QTest::newRow("key before any section")
        << QByteArray("k=1\n[A]\n") << QByteArray("A") << QByteArray("k") << QByteArray();
    QTest::newRow("CRLF") << QByteArray("[A]\r\nk=v\r\n") << QByteArray("A") << QByteArray("k")
                          << QByteArray("v");
    QTest::newRow("stray CRs") << QByteArray("[A\r\r\nk\r=v\r\r\n") << QByteArray("A")
                               << QByteArray("k") << QByteArray("v");
    QTest::newRow("equals in value")
        << QByteArray("[A]\nk=a=b\n") << QByteArray("A") << QByteArray("k") << QByteArray("a=b");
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
    QVERIFY(!QFile::exists(path));
    const IniFile garbage(write(dir, "[S]\nn=12x\nm= -3 \n"));
    QCOMPARE(garbage.ReadInteger("S", "n", 5), 5);
    QCOMPARE(garbage.ReadInteger("S", "m", 5), -3);
}

void TestIniFile::writes_data() {
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray() << QByteArray("[S]\nk=1\nname=abc\n[T]\nk=2\n");
    QTest::newRow("value replaced in place")
        << QByteArray("; comment\n[S]\nk=9\nname=old\nx=y\n\n[T]\nk=2\n[U]\nu=1\n")
        << QByteArray("; comment\n[S]\nk=1\nname=abc\nx=y\n\n[T]\nk=2\n[U]\nu=1\n");
    QTest::newRow("key added at end of section")
        << QByteArray("[S]\nx=y\n\n[T]\nk=0\n")
        << QByteArray("[S]\nx=y\nk=1\nname=abc\n\n[T]\nk=2\n");
    QTest::newRow("CRLF kept") << QByteArray("[S]\r\nk=0\r\n")
                               << QByteArray("[S]\r\nk=1\r\nname=abc\r\n[T]\r\nk=2\r\n");
    QTest::newRow("names matched without case")
        << QByteArray("[s]\nK = 0\n") << QByteArray("[s]\nk=1\nname=abc\n[T]\nk=2\n");
    // A stray CR reads like a blank: the writes go into the section that later reads find.
    QTest::newRow("stray CR after a section name")
        << QByteArray("[S\r\r\nk=0\r\n") << QByteArray("[S\r\r\nk=1\r\nname=abc\r\n[T]\r\nk=2\r\n");
    QTest::newRow("stray CR after a section line")
        << QByteArray("[S]\r\r\nK\r=0\r\r\n")
        << QByteArray("[S]\r\r\nk=1\r\nname=abc\r\n[T]\r\nk=2\r\n");
}

void TestIniFile::writes() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = before.isNull() ? dir.path() + "/Pellum.cfg" : write(dir, before);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    ini.WriteString("S", "name", "abc");
    ini.WriteInteger("T", "k", 2);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(read(path), after);
}

void TestIniFile::everyWrittenValueReadsBack_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("line"); // as written; empty: not checked
    QTest::newRow("plain") << QByteArray("AT") << QByteArray("k=AT");
    QTest::newRow("double-quoted") << QByteArray("\"AT\"") << QByteArray("k=\"\"AT\"\"");
    QTest::newRow("single-quoted") << QByteArray("'AT'") << QByteArray("k=\"'AT'\"");
    QTest::newRow("two quotes") << QByteArray("\"\"") << QByteArray();
    QTest::newRow("one quote") << QByteArray("\"") << QByteArray("k=\"");
    QTest::newRow("mixed quotes kept") << QByteArray("\"a'") << QByteArray("k=\"a'");
    QTest::newRow("leading blank") << QByteArray(" a") << QByteArray("k=\" a\"");
    QTest::newRow("trailing blanks") << QByteArray("a  ") << QByteArray();
    QTest::newRow("tab at the ends") << QByteArray("\ta\t") << QByteArray();
    QTest::newRow("only blanks") << QByteArray("   ") << QByteArray();
    QTest::newRow("quotes inside blanks") << QByteArray(" \"x\" ") << QByteArray();
    QTest::newRow("equals first") << QByteArray("=a=b") << QByteArray("k==a=b");
    QTest::newRow("semicolon first") << QByteArray(";not a comment") << QByteArray();
    QTest::newRow("bracket first") << QByteArray("[cmd0]") << QByteArray();
    QTest::newRow("empty") << QByteArray("") << QByteArray("k=");
    QTest::newRow("non-ascii") << QByteArray(" \xE5\x91\xBD\xE4\xBB\xA4 ") << QByteArray();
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
        ini.WriteString("S", "other", value); // a new key, added at the section's end
        QVERIFY(ini.UpdateFile());
    }
    const IniFile ini(path);
    QCOMPARE(ini.ReadString("S", "k", "missing"), value);
    QCOMPARE(ini.ReadString("S", "other", "missing"), value);
    if (!line.isEmpty())
        QCOMPARE(read(path).split('\n').at(1), line);
}

void TestIniFile::longAndNonAsciiValuesRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pellum.cfg";
    const QByteArray longValue = QByteArray(5000, 'A') + "END";
    const QByteArray chinese = "\xE5\x91\xBD\xE4\xBB\xA4\xE4\xB8\xB2";
    {
        IniFile ini(path);
        ini.WriteString("cmd0", "cmd", longValue);
        ini.WriteString("cmd0", "prj", chinese);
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
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(read(path), old);
    // A folder that cannot be written keeps its file too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    chmod(QFile::encodeName(dir.path()).constData(), 0555);
    QVERIFY(!ini.UpdateFile());
    QCOMPARE(read(path), old);
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(read(path), QByteArray("[S]\nk=1\n"));
}

void TestIniFile::permissionsAreKept() {
    QTemporaryDir dir;
    const QString path = write(dir, "[S]\nk=0\n");
    chmod(QFile::encodeName(path).constData(), 0640);
    IniFile ini(path);
    ini.WriteInteger("S", "k", 1);
    QVERIFY(ini.UpdateFile());
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    QCOMPARE(st.st_mode & 0777, 0640u);
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
