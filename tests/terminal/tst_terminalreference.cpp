// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded terminal sessions replayed through the terminal screen: each folder of
// tests/terminal holds what a program printed on a terminal of a size (a boot log, a shell's
// line editing, top's redraws, vi, menuconfig) and the screen and scroll-back that tmux, a
// terminal of its own, showed for those bytes (record.py makes a case). Every case is fed
// whole, and again cut into reads of a few bytes, as a serial line cuts them.
#include "TerminalScreen.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList linesOf(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A row as tmux tells it: blanks at its end left out, coloured or not.
QString trimmed(const QString& row) {
    qsizetype end = row.size();
    while (end > 0 && row[end - 1] == QLatin1Char(' '))
        --end;
    return row.first(end);
}
} // namespace

class TestTerminalReference : public QObject {
    Q_OBJECT
  private slots:
    void recordedSessionsGiveTheirScreenAndScrollBack_data();
    void recordedSessionsGiveTheirScreenAndScrollBack();
};

void TestTerminalReference::recordedSessionsGiveTheirScreenAndScrollBack_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("cut"); // bytes a read; 0: all at once
    const QDir cases(QStringLiteral(TARVEX_TERMINAL_CASES));
    for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const int cut : {0, 7})
            QTest::addRow("%s, %s", qPrintable(name), cut == 0 ? "whole" : "in reads of 7 bytes")
                << cases.filePath(name) << cut;
}

void TestTerminalReference::recordedSessionsGiveTheirScreenAndScrollBack() {
    QFETCH(QString, folder);
    QFETCH(int, cut);
    const QStringList size = QString::fromUtf8(readFile(folder + "/size")).split(' ');
    QCOMPARE(size.size(), 2);
    TerminalScreen screen(size[0].toInt(), size[1].trimmed().toInt());
    const QByteArray output = readFile(folder + "/output");
    QVERIFY(!output.isEmpty());
    QStringList scrollBack;
    const qsizetype step = cut == 0 ? output.size() : cut;
    for (qsizetype at = 0; at < output.size(); at += step) {
        const QByteArray read = output.mid(at, step);
        screen.Feed(read.constData(), size_t(read.size()));
        for (const TerminalRow& row : screen.TakeScrolledOff())
            scrollBack << trimmed(row.text);
    }
    QStringList rows;
    for (int row = 0; row < screen.Rows(); ++row)
        rows << trimmed(screen.Row(row).text);
    QCOMPARE(rows, linesOf(readFile(folder + "/screen")));
    QCOMPARE(scrollBack, linesOf(readFile(folder + "/scrollback")));
}

QTEST_GUILESS_MAIN(TestTerminalReference)
#include "tst_terminalreference.moc"
