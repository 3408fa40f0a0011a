// SPDX-License-Identifier: GPL-3.0-or-later
// Colour sequences as boards print them: SGR turned into style marks, other CSI left out,
// anything else as it came; the same however the text is cut between reads.
#include "AnsiColours.h"

#include <QTest>

namespace {
// The filter's output with its marks spelled out: <c N> a colour, <b> bold, <n> normal.
QString spelled(QStringView text) {
    // Bold and normal are tested before IsMark, so a character that reaches IsMark is spelled as
    // its distance from kFirstMark.
    QString out;
    for (QChar c : text) {
        if (c.unicode() == AnsiColours::kBoldMark)
            out += "<b>";
        else if (c.unicode() == AnsiColours::kNormalMark)
            out += "<n>";
        else if (AnsiColours::IsMark(c))
            out += QString("<c%1>").arg(c.unicode() - AnsiColours::kFirstMark);
        else
            out += c;
    }
    return out;
}
} // namespace

class TestAnsiColours : public QObject {
    Q_OBJECT
  private slots:
    void sequencesCutAnywhere_data();
    void sequencesCutAnywhere();
};

// In the expected text a colour's number is its SGR code less 29 for 30 to 37, and less 81 for the
// bright ones from 90. Zero is the default colour.
void TestAnsiColours::sequencesCutAnywhere_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("shown");
    const QString e(QChar(0x1b));
    QTest::newRow("plain text") << "abc 中文\r\n"
                                << "abc 中文\r\n";
    QTest::newRow("a colour and its reset") << e + "[31mred" + e + "[0m."
                                            << "<c2>red<c0>.";
    QTest::newRow("an empty reset") << e + "[32mg" + e + "[m."
                                    << "<c3>g<c0>.";
    // The sequence names bold first, yet the colour's mark is expected first: 33 gives c4, then
    // comes bold. 22 ends bold alone and 39 the colour alone.
    QTest::newRow("bold and a colour at once") << e + "[1;33mW" + e + "[22mw" + e + "[39m."
                                               << "<c4><b>W<n>w<c0>.";
    // Only a change makes a mark: 39 has already ended the colour, so the final reset yields
    // normal and no second c0.
    QTest::newRow("39 ends the colour alone, bold stays") << e + "[1;31mA" + e + "[39mB" + e + "[0m"
                                                          << "<c2><b>A<c0>B<n>";
    QTest::newRow("bright colours") << e + "[91mE" + e + "[0m"
                                    << "<c10>E<c0>";
    // Palette entry 9 becomes c10, as 91 does. Entry 200 has no mark, so the colour before it
    // stays in force for b.
    QTest::newRow("one of 256 colours, and one beyond the 16")
        << e + "[38;5;9ma" + e + "[38;5;200mb"
        << "<c10>ab";
    // The three numbers after 38;2 belong to the colour and must be consumed with it; the last 1
    // is then read as bold.
    QTest::newRow("true colour leaves the colour, not what follows it") << e + "[38;2;1;2;3;1mx"
                                                                        << "<b>x";
    QTest::newRow("a background changes nothing") << e + "[44mx"
                                                  << "x";
    QTest::newRow("cursor moves and clearing are left out")
        << "a" + e + "[2Kb" + e + "[1;5Hc" + e + "[?25l"
        << "abc";
    // Of two escapes in a row the first is shown, and the second still begins the colour sequence.
    QTest::newRow("an escape that begins no CSI shows as it came")
        << e + "Mx" + e + e + "[31my" << e + "Mx" + e + "<c2>y";
    QTest::newRow("a line break breaks a sequence off") << e + "[31\nx"
                                                        << "\nx";
    // The digits after the limit and the final m must vanish too, or the tail of the sequence
    // would show as text.
    QTest::newRow("a sequence too long is left out whole") << e + "[" + QString(100, '1') + "mx"
                                                           << "x";
    QTest::newRow("a private SGR changes nothing") << e + "[?1mx"
                                                   << "x";
    QTest::newRow("the marks' characters never come from the board")
        << QString(QChar(0xFDD5)) + "a" << QString(QChar(0xFFFD)) + "a";
}

void TestAnsiColours::sequencesCutAnywhere() {
    QFETCH(QString, received);
    QFETCH(QString, shown);
    AnsiColours::Filter whole;
    QCOMPARE(spelled(whole.Take(received)), shown);
    // Cut in two and in three anywhere: the same text, the same marks.
    for (qsizetype cut = 0; cut <= received.size(); ++cut) {
        // The second cut starts at the first, so the middle piece may be empty. The work grows
        // with the square of a row's length: the longest row, 104 characters, already takes 5565
        // filters.
        for (qsizetype second = cut; second <= received.size(); ++second) {
            // A filter carries an unfinished sequence and the current style between calls, so each
            // pair of cuts needs a fresh one.
            AnsiColours::Filter parts;
            QString out = parts.Take(QStringView(received).first(cut));
            out += parts.Take(QStringView(received).sliced(cut, second - cut));
            out += parts.Take(QStringView(received).sliced(second));
            QCOMPARE(spelled(out), shown);
            QCOMPARE(parts.Current(), whole.Current());
        }
    }
    // Some rows end with a colour or bold still on, which gives the reset something to clear.
    whole.Reset();
    QCOMPARE(whole.Current(), AnsiColours::Style(0));
}

QTEST_MAIN(TestAnsiColours)
#include "tst_ansicolours.moc"
