// SPDX-License-Identifier: GPL-3.0-or-later
// --help, --version and --settings through Qt's command-line parser, without an application object,
// so that they work without a display (over ssh, say).
#include "CommandLine.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStringList>
#include <cstdio>

namespace {
// Options QApplication takes for itself, with whether each takes a value.
const struct {
    const char* name;
    // Decides whether the next word belongs to the option. Were it false for "style", the word
    // fusion in "-style fusion" would count as a stray argument and end the program with code 2.
    bool value;
} kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"visual", true},
    {"ncols", true},
    {"cmap", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// Adds no line break, so each text brings its own.
void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}
} // namespace

// A number is the exit code to end with: 0 after help or version, 2 for wrong usage, 1 when the
// folder cannot be made. No value means the start goes on. settingsFolder is written only when
// --settings is given.
std::optional<int> HandleCommandLine(int argc, char* argv[], QString* settingsFolder) {
    QStringList arguments;
    // The program's name goes along, as the parser skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serial port terminal for embedded developers. The port and its "
                       "settings are chosen in the window; they are kept in Pellum.cfg."));
    // Otherwise Qt would read "-style" as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption settings(QStringLiteral("settings"), QString(), QStringLiteral("DIR"));
    parser.addOption(settings);
    for (const auto& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        // Naming a value is what makes the parser expect one.
        if (qt.value)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString usage = QStringLiteral("Usage: tarvex [--help] [--version] [--settings DIR]\n");
    // Unlike process(), parse() neither prints nor exits, so help, version and errors are dealt
    // with here.
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("tarvex: %1\n").arg(parser.errorText()) + usage);
        return 2;
    }
    // Tested before --settings, so asking for help makes no folder.
    if (parser.isSet(help)) {
        print(stdout, usage + QStringLiteral("\n") + parser.applicationDescription() +
                          QStringLiteral("\n\nOptions:\n"
                                         "  -h, --help     Displays help on commandline options.\n"
                                         "  -v, --version  Displays version information.\n"
                                         "  --settings DIR Keeps Pellum.cfg and ports/ in DIR\n"
                                         "                 (made when missing), one folder a "
                                         "board.\n\n"
                                         "See tarvex(1) for the files and the COM names.\n"));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tarvex " TARVEX_VERSION "\n"));
        return 0;
    }
    if (parser.isSet(settings)) {
        const QString given = parser.value(settings);
        // "--settings=" parses well but gives an empty value, which would otherwise stand for the
        // current folder.
        if (given.isEmpty()) {
            print(stderr, QStringLiteral("tarvex: --settings needs a folder\n") + usage);
            return 2;
        }
        // Relative to the folder the program was started in, as a shell user means it.
        const QString folder = QDir(given).absolutePath();
        // Makes missing parents as well and accepts folders that exist: "--settings boardA"
        // started in /home/u makes /home/u/boardA and its ports folder in one call.
        if (!QDir().mkpath(folder + QStringLiteral("/ports"))) {
            print(stderr, QStringLiteral("tarvex: cannot make the folder %1\n").arg(folder));
            return 1;
        }
        // A caller may pass null when it does not need the path.
        if (settingsFolder)
            *settingsFolder = folder;
    }
    // Words that belong to no option end up here: "tarvex ttyUSB0" is refused, as the port is
    // chosen in the window.
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("tarvex: unexpected argument '%1'\n")
                              .arg(parser.positionalArguments().first()) +
                          usage);
        return 2;
    }
    return std::nullopt;
}
