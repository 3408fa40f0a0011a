// SPDX-License-Identifier: GPL-3.0-or-later
// Where Pellum.cfg and ports/ live, and which file a first start reads.
#include "SettingsFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// Checks two decisions: which folder holds the settings, and which configuration file a start
// reads. ChooseSettingsFolder gets its facts as arguments and is tested with made-up paths, while
// SettingsFolder and StartingConfiguration are tested on temporary folders whose permissions and
// files the tests arrange. One test changes an environment variable and folder permissions, and
// puts both back before its last comparison.
class TestSettingsFolder : public QObject {
    Q_OBJECT
  private slots:
    void choice_data();
    void choice();
    void readOnlyExecutableFolderMeansTheUsersFolder();
    void startingConfiguration_data();
    void startingConfiguration();
};

void TestSettingsFolder::choice_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected");
    // The variable is set here too, to show that a writable program folder goes before it.
    QTest::newRow("writable: beside the executable") << true << "/x"
                                                     << "/opt/t/bin";
    QTest::newRow("installed, variable set") << false << "/x/cfg"
                                             << "/x/cfg/tarvex";
    QTest::newRow("installed, variable empty") << false << ""
                                               << "/home/u/.config/tarvex";
    // A relative path would depend on the folder the program was started from, so it is treated
    // like an unset variable.
    QTest::newRow("installed, variable relative") << false << "cfg"
                                                  << "/home/u/.config/tarvex";
    // The slash must not be doubled when the subfolder is appended.
    QTest::newRow("installed, trailing slash") << false << "/x/cfg/"
                                               << "/x/cfg/tarvex";
}

void TestSettingsFolder::choice() {
    QFETCH(bool, writable);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    QCOMPARE(ChooseSettingsFolder("/opt/t/bin", writable, xdg, "/home/u"), expected);
}

void TestSettingsFolder::readOnlyExecutableFolderMeansTheUsersFolder() {
    QTemporaryDir exe, config;
    QCOMPARE(SettingsFolder(exe.path()), exe.path()); // a build tree or an unpacked folder
    // Permission bits do not stop root from writing, so the folder would still count as writable.
    if (geteuid() == 0)
        QSKIP("root writes into any folder: the unprivileged run checks this");
    // The execute bit stays so that the folder can still be entered; only writing is taken away.
    QVERIFY(QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner));
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString chosen = SettingsFolder(exe.path());
    // The variable is removed and the permissions are restored before the comparison, since a
    // failed QCOMPARE returns at once. Later tests would otherwise see the variable, and the
    // folder should be writable again for its cleanup.
    qunsetenv("XDG_CONFIG_HOME");
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(chosen, config.path() + "/tarvex");
}

void TestSettingsFolder::startingConfiguration_data() {
    QTest::addColumn<bool>("inSettings");
    QTest::addColumn<bool>("besideExe");
    QTest::addColumn<QString>("expected"); // "settings", "exe" or empty
    QTest::newRow("first start, nothing") << false << false << "";
    QTest::newRow("first start, a file beside the program") << false << true << "exe";
    // With a file in both places the one in the settings folder is taken, so a file shipped beside
    // the program cannot replace the user's settings.
    QTest::newRow("the user's own file wins") << true << true << "settings";
    QTest::newRow("the user's own file") << true << false << "settings";
}

void TestSettingsFolder::startingConfiguration() {
    QFETCH(bool, inSettings);
    QFETCH(bool, besideExe);
    QFETCH(QString, expected);
    QTemporaryDir settings, exe;
    // Pairs each flag with its folder and creates the file just where the row asks for it. The
    // files stay empty, so the choice is tested on their presence and not on their content.
    for (auto [wanted, folder] : {std::pair{inSettings, &settings}, std::pair{besideExe, &exe}}) {
        if (!wanted)
            continue;
        QFile file(folder->filePath("Pellum.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = StartingConfiguration(settings.path(), exe.path());
    if (expected.isEmpty())
        QCOMPARE(path, QString());
    else
        QCOMPARE(path, (expected == "exe" ? exe : settings).filePath("Pellum.cfg"));
}

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
