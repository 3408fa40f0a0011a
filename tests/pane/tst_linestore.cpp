// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's line store: lines as appended, blocks that fill and leave whole, against a plain
// model of everything appended.
#include "LineStore.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTest>

namespace {
// The kept lines joined as they were appended: a line that goes on from the one before joins
// it without a line break.
QString joined(const LineStore& store) {
    const qsizetype last = store.End() - 1;
    return store.Joined({store.First(), 0}, {last, store.Line(last).size()});
}

// The kept lines, a line that goes on from the one before marked with a leading '+'.
QStringList shown(const LineStore& store) {
    QStringList lines;
    for (qsizetype n = store.First(); n < store.End(); ++n)
        lines << (store.Continues(n) ? QStringLiteral("+") : QString()) + store.Line(n).toString();
    return lines;
}
} // namespace

class TestLineStore : public QObject {
    Q_OBJECT
  private slots:
    void linesAsAppended_data();
    void linesAsAppended();
    void newestKeptAgainstAModel_data();
    void newestKeptAgainstAModel();
    void capacityHoldsForAnyLines_data();
    void capacityHoldsForAnyLines();
    void clearKeepsTheNumbering();
    void tailTakenBackKeepsTheStyleGoingOn();
    void aStyleGoesOnIntoTheNextBlock_data();
    void aStyleGoesOnIntoTheNextBlock();
    void replacedRowsLeaveTheOtherLinesStyles_data();
    void replacedRowsLeaveTheOtherLinesStyles();
    void truncatedLinesGoTheOthersStay_data();
    void truncatedLinesGoTheOthersStay();
};

void TestLineStore::linesAsAppended_data() {
    QTest::addColumn<QStringList>("chunks"); // "-N" takes N characters back
    QTest::addColumn<int>("blockChars");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("first");
    QTest::newRow("nothing") << QStringList{} << 8 << 100 << 100 << QStringList{""} << 0;
    QTest::newRow("one open line, in pieces")
        << QStringList{"ab", "c", "d"} << 8 << 100 << 100 << QStringList{"abcd"} << 0;
    QTest::newRow("line ends, an empty line open after")
        << QStringList{"ab\ncd\n"} << 8 << 100 << 100 << QStringList{"ab", "cd", ""} << 0;
    QTest::newRow("empty lines") << QStringList{"\n\n", "\n"} << 8 << 100 << 100
                                 << QStringList{"", "", "", ""} << 0;
    QTest::newRow("a full block: the next line begins a new one")
        << QStringList{"abcd\nefgh\nij"} << 4 << 100 << 100 << QStringList{"abcd", "efgh", "ij"}
        << 0;
    QTest::newRow("a line longer than a block goes on as a line of its own")
        << QStringList{"abcdefghij\nk"} << 4 << 100 << 100
        << QStringList{"abcd", "+efgh", "+ij", "k"} << 0;
    QTest::newRow("an empty open line moves to the new block")
        << QStringList{"abcd\n", "ef"} << 4 << 100 << 100 << QStringList{"abcd", "ef"} << 0;
    QTest::newRow("more lines than kept: the oldest block leaves whole")
        << QStringList{"ab\ncd\nef\ngh\nij"} << 4 << 2 << 100 << QStringList{"ef", "gh", "ij"} << 2;
    QTest::newRow("the lines kept are kept: no block leaves that would leave fewer")
        << QStringList{"ab\ncd\nef\ngh\nij"} << 4 << 3 << 100
        << QStringList{"ab", "cd", "ef", "gh", "ij"} << 0;
    QTest::newRow("too many characters: the same") << QStringList{"abcd\nefgh\nijkl\nm"} << 4 << 100
                                                   << 10 << QStringList{"efgh", "ijkl", "m"} << 1;
    QTest::newRow("the line that went on lost its start")
        << QStringList{"abcdefgh", "ij"} << 4 << 100 << 6 << QStringList{"+efgh", "+ij"} << 1;
    QTest::newRow("the newest block stays, whatever its size")
        << QStringList{"abcdef"} << 100 << 100 << 3 << QStringList{"abcdef"} << 0;
    QTest::newRow("the last line's end taken back")
        << QStringList{"ab\ncdef", "-2", "gh"} << 8 << 100 << 100 << QStringList{"ab", "cdgh"} << 0;
    QTest::newRow("taking back stops at the last line's start")
        << QStringList{"ab\ncd", "-5", "x"} << 8 << 100 << 100 << QStringList{"ab", "x"} << 0;
    QTest::newRow("double-width characters and surrogates are characters as any")
        << QStringList{"中文\n😀"} << 4 << 100 << 100 << QStringList{"中文", "😀"} << 0;
}

void TestLineStore::linesAsAppended() {
    QFETCH(QStringList, chunks);
    QFETCH(int, blockChars);
    QFETCH(int, maxLines);
    QFETCH(int, maxChars);
    QFETCH(QStringList, lines);
    QFETCH(int, first);
    LineStore store({maxLines, maxChars, blockChars});
    for (const QString& chunk : chunks) {
        if (chunk.startsWith('-'))
            store.ChopLast(chunk.mid(1).toInt());
        else
            store.Append(chunk);
    }
    QCOMPARE(shown(store), lines);
    QCOMPARE(store.First(), first);
    QCOMPARE(store.End(), first + lines.size());
    // Outside the kept lines there is nothing.
    QVERIFY(store.Line(store.First() - 1).isEmpty() && store.Line(store.End()).isEmpty());
    QVERIFY(!store.Continues(store.End()));
}

void TestLineStore::newestKeptAgainstAModel_data() {
    QTest::addColumn<int>("blockChars");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<int>("longest"); // the longest line the board sends
    QTest::newRow("short lines, lines bound") << 64 << 40 << 100000 << 20;
    QTest::newRow("short lines, characters bound") << 64 << 100000 << 300 << 20;
    QTest::newRow("lines longer than a block") << 16 << 50 << 200 << 100;
    QTest::newRow("one-character blocks") << 1 << 30 << 30 << 5;
}

void TestLineStore::newestKeptAgainstAModel() {
    // Random chunks, cut anywhere: what is kept is always the newest text as it came, cut at a
    // block's start, within the limits but for the newest block, in memory of its own size.
    QFETCH(int, blockChars);
    QFETCH(int, maxLines);
    QFETCH(int, maxChars);
    QFETCH(int, longest);
    constexpr int blockLines = 8;
    LineStore store({maxLines, maxChars, blockChars, blockLines});
    QRandomGenerator random(20261218);
    QString all;
    for (int round = 0; round < 3000; ++round) {
        QString chunk;
        const int size = random.bounded(longest * 2);
        for (int i = 0; i < size; ++i) {
            const quint32 pick = random.bounded(quint32(longest) + 3);
            chunk += pick == 0 ? QChar(u'\n') : pick == 1 ? QChar(u'中') : QChar(u'a' + pick % 26);
        }
        store.Append(chunk);
        all += chunk;
        const QString kept = joined(store);
        QVERIFY2(all.endsWith(kept), qPrintable(QString::number(round)));
        // Kept from a line's start, unless that start left with the block before.
        const qsizetype from = all.size() - kept.size();
        if (from > 0 && !store.Continues(store.First()))
            QCOMPARE(all[from - 1], QChar(u'\n'));
        QCOMPARE(
            store.Chars(), kept.size() - (store.End() - store.First() - 1) + [&] {
                qsizetype joins = 0;
                for (qsizetype n = store.First() + 1; n < store.End(); ++n)
                    joins += store.Continues(n) ? 1 : 0;
                return joins;
            }());
        if (store.Blocks() > 1) { // only the newest block may stand alone past a limit
            // The oldest block stays while what follows it is not more than maxLines, and a
            // block holds at most blockLines lines.
            QVERIFY(store.Count() <= maxLines + blockLines);
            QVERIFY(store.Chars() <= maxChars);
        }
        // A block left for the lines only while more than maxLines stayed: past the last drop
        // for the characters (which leaves more than maxChars - blockChars), the lines held.
        if (store.First() > 0 && store.Chars() + blockChars <= maxChars)
            QVERIFY2(store.Count() > maxLines, qPrintable(QString::number(round)));
        for (qsizetype n = store.First(); n < store.End(); ++n)
            QVERIFY(store.Line(n).size() <= blockChars);
        // Each block reserved once, at its size.
        QCOMPARE(store.ReservedChars() <= store.Blocks() * (blockChars + 8), true);
    }
    QVERIFY(store.First() > 0); // the limits were met, and old lines left
}

void TestLineStore::capacityHoldsForAnyLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("a million lines of 80 are all kept") << QString(80, 'x') << 1'000'000;
    QTest::newRow("past a million, a million stay") << QString(80, 'y') << 1'100'000;
    // Empty lines take no characters: the blocks still end, and the oldest still leave.
    QTest::newRow("empty lines") << QString() << 3'000'000;
}

void TestLineStore::capacityHoldsForAnyLines() {
    QFETCH(QString, line);
    QFETCH(int, count);
    const LineStore::Limits limits;
    LineStore store(limits);
    const QString chunk = (line + QLatin1Char('\n')).repeated(1000);
    for (int sent = 0; sent < count; sent += 1000)
        store.Append(chunk);
    const qsizetype complete = store.Count() - 1; // the open line after the last break
    QVERIFY(complete >= std::min<qsizetype>(count, limits.lines));
    QVERIFY(complete <= limits.lines + limits.blockLines);
    QCOMPARE(store.First(), qsizetype(count) - complete);
    QCOMPARE(store.Line(store.End() - 2), QStringView(line));
}

void TestLineStore::clearKeepsTheNumbering() {
    LineStore store({100, 100, 4});
    store.Append(QStringLiteral("abcdefgh\nij"));
    const qsizetype end = store.End();
    store.Clear();
    QCOMPARE(store.First(), end);
    QCOMPARE(store.End(), end + 1);
    QCOMPARE(store.Chars(), 0);
    QVERIFY(store.Line(store.First()).isEmpty());
    store.Append(QStringLiteral("k\nl"));
    QCOMPARE(shown(store), (QStringList{"k", "l"}));
}

void TestLineStore::tailTakenBackKeepsTheStyleGoingOn() {
    LineStore store;
    store.SetStyle(3);
    store.Append(QStringLiteral("ab"));
    store.SetStyle(0);
    store.Append(QStringLiteral("cd"));
    store.ChopLast(3); // "a" in style 3 is left; what comes is style 0, as before
    store.Append(QStringLiteral("x"));
    const QList<LineStore::StyleRun> runs = store.Styles(store.End() - 1);
    QCOMPARE(store.Line(store.End() - 1), QStringView(u"ax"));
    QCOMPARE(store.Chars(), 2);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].index, 0);
    QCOMPARE(runs[0].style, LineStore::Style(3));
    QCOMPARE(runs[1].index, 1);
    QCOMPARE(runs[1].style, LineStore::Style(0));
}

void TestLineStore::aStyleGoesOnIntoTheNextBlock_data() {
    QTest::addColumn<QString>("text"); // appended in style 5, in blocks of 8 characters
    QTest::newRow("a line that moves to the next block whole") << "abcdef\nghijkl";
    QTest::newRow("a line longer than a block") << "abcdefghijklmnopqrst";
}

void TestLineStore::aStyleGoesOnIntoTheNextBlock() {
    QFETCH(QString, text);
    LineStore::Limits limits;
    limits.blockChars = 8;
    LineStore store(limits);
    store.SetStyle(5);
    store.Append(text);
    store.SetStyle(0);
    store.Append(QStringLiteral("z")); // the last line: style 5, then the pane's own
    QVERIFY(store.End() - store.First() >= 2);
    for (qsizetype line = store.First(); line < store.End(); ++line) {
        const QList<LineStore::StyleRun> runs = store.Styles(line);
        QVERIFY2(!runs.isEmpty() && runs[0].index == 0 && runs[0].style == 5,
                 qPrintable(QString("line %1: %2").arg(line).arg(store.Line(line))));
    }
}

void TestLineStore::replacedRowsLeaveTheOtherLinesStyles_data() {
    // Where the replaced rows stand: `at` lines after the first (negative: before the end).
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");
    QTest::newRow("a line in the middle") << 150 << 1;
    QTest::newRow("the open last line, as a key typed at the end") << -1 << 1;
    QTest::newRow("the last two lines, as a cut character completed") << -2 << 2;
}

void TestLineStore::replacedRowsLeaveTheOtherLinesStyles() {
    // Lines of several colours each, some of one colour through a line break; some rows are
    // replaced by two: every other line keeps its runs, and what comes after goes on in the
    // store's style.
    QFETCH(int, at);
    QFETCH(int, count);
    LineStore store;
    for (int i = 0; i < 300; ++i) {
        store.SetStyle(LineStore::Style(i % 7));
        store.Append(QStringLiteral("ab"));
        store.SetStyle(LineStore::Style((i + 3) % 5));
        store.Append(QStringLiteral("cd"));
        if (i % 3 != 0)
            store.SetStyle(0);
        store.Append(i % 4 == 0 ? QStringLiteral("e\n") : QStringLiteral("\n"));
    }
    store.Append(QStringLiteral("open"));
    store.SetStyle(4);
    QMap<qsizetype, QList<std::pair<qsizetype, int>>> before;
    auto runsOf = [&](qsizetype line) {
        QList<std::pair<qsizetype, int>> out;
        for (const LineStore::StyleRun& run : store.Styles(line))
            out << std::pair{run.index, int(run.style)};
        return out;
    };
    for (qsizetype line = store.First(); line < store.End(); ++line)
        before[line] = runsOf(line);
    const qsizetype end = store.End();
    const qsizetype replaced = at >= 0 ? store.First() + at : store.End() + at;
    store.Replace(replaced, count,
                  {{QStringLiteral("new"), false}, {QStringLiteral("rows"), true}});
    QCOMPARE(store.End(), end + 2 - count);
    QCOMPARE(store.Line(replaced), QStringLiteral("new"));
    QCOMPARE(store.Line(replaced + 1), QStringLiteral("rows"));
    QVERIFY(store.Continues(replaced + 1));
    for (qsizetype line = store.First(); line < store.End(); ++line) {
        if (line == replaced || line == replaced + 1) {
            QVERIFY(runsOf(line).isEmpty()); // new rows are the pane's own look
            continue;
        }
        const qsizetype was = line < replaced ? line : line - (2 - count);
        QCOMPARE(runsOf(line), before[was]);
    }
    store.Append(QStringLiteral("x"));
    const qsizetype last = store.End() - 1;
    QCOMPARE(runsOf(last).last(), (std::pair<qsizetype, int>{store.Line(last).size() - 1, 4}));
    QCOMPARE(store.Chars(), [&] {
        qsizetype sum = 0;
        for (qsizetype line = store.First(); line < store.End(); ++line)
            sum += store.Line(line).size();
        return sum;
    }());
}

void TestLineStore::truncatedLinesGoTheOthersStay_data() {
    // Where the cut is: `at` lines before the end; the store's blocks hold 100 characters.
    QTest::addColumn<int>("at");
    QTest::newRow("in the newest block, as a terminal's screen each frame") << 5;
    QTest::newRow("back in an older block") << 60;
    QTest::newRow("the open last line only") << 1;
}

void TestLineStore::truncatedLinesGoTheOthersStay() {
    QFETCH(int, at);
    LineStore::Limits limits;
    limits.blockChars = 100;
    LineStore store(limits);
    for (int i = 0; i < 100; ++i) {
        store.SetStyle(LineStore::Style(i % 3 == 0 ? 0x841 : 0)); // a background, a colour
        store.Append(QStringLiteral("line %1\n").arg(i));
    }
    store.Append(QStringLiteral("open"));
    QVERIFY(store.Blocks() > 3);
    const LineStore copy = store; // a search's copy, on another thread
    const QStringList before = shown(store);
    const qsizetype first = store.End() - at;
    store.Truncate(first);
    QCOMPARE(store.End(), first + 1);
    QCOMPARE(store.Line(first), QStringView());
    QCOMPARE(shown(store).mid(0, before.size() - at), before.mid(0, before.size() - at));
    QCOMPARE(store.CurrentStyle(), LineStore::Style(0));
    QCOMPARE(store.Chars(), qsizetype(joined(store).size() - (store.Count() - 1)));
    // What comes next is the new screen, in its own styles; the line before keeps its own.
    store.SetStyle(0x20);
    store.Append(QStringLiteral("row\nnext"));
    QCOMPARE(store.Line(first), QStringView(u"row"));
    QCOMPARE(store.Styles(first).first().style, LineStore::Style(0x20));
    const auto runs = [](const LineStore& of, qsizetype line) {
        QList<std::pair<qsizetype, int>> out;
        for (const LineStore::StyleRun& run : of.Styles(line))
            out << std::pair{run.index, int(run.style)};
        return out;
    };
    QCOMPARE(runs(store, first - 1), runs(copy, first - 1));
    QCOMPARE(shown(copy), before); // the copy is untouched
}

QTEST_MAIN(TestLineStore)
#include "tst_linestore.moc"
