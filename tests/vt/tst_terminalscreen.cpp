// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal screen without a widget: what a board's bytes draw, what scrolls off, and the
// bytes each key sends.
#include "TerminalScreen.h"

#include <QTest>

namespace {
// Keeps what the screen sends back and counts the bells. The bytes pile up over calls, so a test
// that checks several answers clears `sent` in between.
struct Answers : TerminalListener {
    QByteArray sent;
    int bells = 0;
    void Answer(const char* bytes, size_t count) override { sent.append(bytes, qsizetype(count)); }
    void Bell() override { ++bells; }
};

// Hands over everything in one read; the byte-by-byte case calls Feed() itself.
void feed(TerminalScreen& screen, const QByteArray& bytes) {
    screen.Feed(bytes.constData(), size_t(bytes.size()));
}

// Nothing is trimmed here, so the tests also hold Row() to leaving out the unused cells at a row's
// end: "ab" on ten columns must come back as two characters.
QStringList rowsOf(const TerminalScreen& screen) {
    QStringList rows;
    for (int row = 0; row < screen.Rows(); ++row)
        rows << screen.Row(row).text;
    return rows;
}
} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which fills its table. The two names must be changed together.
class TestTerminalScreen : public QObject {
    Q_OBJECT
  private slots:
    void bytesDrawTheScreen_data();
    void bytesDrawTheScreen();
    void rowsScrollOffTheTopButNotOffTheAlternateScreen();
    void stylesOfACell_data();
    void stylesOfACell();
    void keysSendWhatATerminalSends_data();
    void keysSendWhatATerminalSends();
    void queriesAreAnsweredAndTheBellTold();
    void aPaneOneColumnWideTakesAWideCharacter();
};

void TestTerminalScreen::bytesDrawTheScreen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // a 4 x 10 screen
    QTest::newRow("text and line ends")
        << QByteArray("ab\r\ncd") << QStringList{"ab", "cd", "", ""};
    // Twelve characters on ten columns: the first ten fill row 0, and "AB" goes on in row 1.
    QTest::newRow("a line wraps at the last column")
        << QByteArray("0123456789AB") << QStringList{"0123456789", "AB", "", ""};
    // The backspace only moves the cursor back onto the "q"; ESC [ K then erases it, and "p" takes
    // its place.
    QTest::newRow("backspace and erase to the line's end, as a shell's line editing does")
        << QByteArray("helq\b\x1b[Kp") << QStringList{"help", "", "", ""};
    // Positions in the sequences count from 1, so 3;5 is the third row after four blank cells.
    // Erasing the screen leaves the cursor where it was, so each text after it is placed by a move
    // of its own.
    QTest::newRow("cursor moves and erase of the screen")
        << QByteArray("xx\x1b[2J\x1b[3;5Hhi\x1b[1;1Ho") << QStringList{"o", "", "    hi", ""};
    // From column 2, two blanks go in before "bcd", and "XY" fills them: "aXYbcd". Deleting one
    // character at column 1 leaves "XYbcd".
    QTest::newRow("insert and delete characters")
        << QByteArray("abcd\x1b[1;2H\x1b[2@XY\x1b[1;1H\x1b[1P") << QStringList{"XYbcd", "", "", ""};
    // Rows 2 and 3 scroll alone. "a" and "b" fill them, the next line end pushes "a" out, and "c"
    // takes row 3; "top" stays. ESC [ r gives the whole screen back before "end" is written in row
    // 4.
    QTest::newRow("a scrolling region keeps the rows outside it")
        << QByteArray("top\x1b[2;3r\x1b[2;1Ha\r\nb\r\nc\x1b[r\x1b[4;1Hend")
        << QStringList{"top", "b", "c", "end"};
    // "a" is in column 0 and the next stop is column 8, so seven blanks lie between the letters.
    QTest::newRow("tabs go to the next stop of eight")
        << QByteArray("a\tb") << QStringList{"a       b", "", "", ""};
    // ESC ( 0 turns "lqk" into a corner, a line and a corner. ESC ( B goes back to ASCII, without
    // which "ok" would be mapped as well.
    QTest::newRow("the line-drawing set, as menuconfig draws its boxes")
        << QByteArray("\x1b(0lqk\x1b(Bok") << QStringList{"┌─┐ok", "", "", ""};
    // The first sequence has 61 arguments: 1, then 59 empty ones, then 7. Only the text is
    // compared, so the case shows that each sequence still ends at its "m" and that "X" and "Y"
    // are drawn as text.
    QTest::newRow("a sequence of more arguments than libvterm holds, past them left out")
        << QByteArray("\x1b[1" + QByteArray(60, ';') +
                      "7mX\x1b[0m\x1b[38;5;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18mY")
        << QStringList{"XY", "", "", ""};
    // ESC [ b repeats the last character, here "a", as many times as the count says. The erase
    // then wipes the repeats, so "ok" alone shows that the screen still follows its input.
    QTest::newRow("a count of billions is cut to four digits, and the window goes on")
        << QByteArray("a\x1b[2000000000b\x1b[2J\x1b[1;1Hok") << QStringList{"ok", "", "", ""};
    // The bell cuts a three-byte character short after two bytes, which gives one U+FFFD; the lone
    // 0x80 gives the second. After "~", 0xC0 can start no valid character and 0xAF continues none,
    // so each gives one more.
    QTest::newRow("broken UTF-8 shows as U+FFFD however it is cut")
        << QByteArray("\xe8\xb6\x07\x80~\xc0\xaf!")
        << QStringList{"\uFFFD\uFFFD~\uFFFD\uFFFD!", "", "", ""};
    // Three bytes make one character that fills two cells, yet the row's text holds it once, with
    // no filler before the bar.
    QTest::newRow("UTF-8 cut between reads, a wide character in two cells")
        << QByteArray("\xe4\xb8\xad|") << QStringList{"中|", "", "", ""};
}

void TestTerminalScreen::bytesDrawTheScreen() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    TerminalScreen screen(4, 10);
    // Byte by byte: every sequence and character cut everywhere.
    for (const char byte : bytes)
        screen.Feed(&byte, 1);
    QCOMPARE(rowsOf(screen), rows);
    // A fresh screen, as the first one already holds the drawing. Both ways of feeding must end in
    // the same rows.
    TerminalScreen whole(4, 10);
    feed(whole, bytes);
    QCOMPARE(rowsOf(whole), rows);
}

void TestTerminalScreen::rowsScrollOffTheTopButNotOffTheAlternateScreen() {
    TerminalScreen screen(3, 20);
    // Five lines on three rows, with no line end after the last: "one" and "two" go off, and
    // "three" to "five" stay.
    feed(screen, "one\r\ntwo\r\nthree\r\nfour\r\nfive");
    std::deque<TerminalRow> off = screen.TakeScrolledOff();
    QCOMPARE(off.size(), size_t(2));
    QCOMPARE(off[0].text, QString("one"));
    QCOMPARE(off[1].text, QString("two"));
    QVERIFY(screen.TakeScrolledOff().empty()); // taken once
    // A full-screen program on the alternate screen: its redraws leave no scroll-back, and
    // the main screen comes back as it was.
    feed(screen, "\x1b[?1049h\x1b[2J\x1b[Htop\r\n1\r\n2\r\n3\r\n4");
    // The five lines drawn here overflow the three rows as well, but nothing may be handed out for
    // them.
    QVERIFY(screen.OnAlternateScreen());
    QVERIFY(screen.TakeScrolledOff().empty());
    feed(screen, "\x1b[?1049l");
    QVERIFY(!screen.OnAlternateScreen());
    QCOMPARE(rowsOf(screen), (QStringList{"three", "four", "five"}));
    // A smaller screen: the top rows go off.
    screen.Resize(2, 20);
    QCOMPARE(screen.Rows(), 2);
    off = screen.TakeScrolledOff();
    QCOMPARE(off.size(), size_t(1));
    QCOMPARE(off[0].text, QString("three"));
    QCOMPARE(rowsOf(screen), (QStringList{"four", "five"}));
    // The cursor stays on the screen however short it gets.
    feed(screen, "\x1b[2;5H");
    // 2;5 is row 1, column 4 when counted from 0. With one row left the cursor's row drops to 0,
    // and its column is kept.
    screen.Resize(1, 20);
    QCOMPARE(screen.CursorAt().row, 0);
    QCOMPARE(screen.CursorAt().column, 4);
}

// A colour is stored as its number plus one, which leaves 0 for the default: red, colour 1, is 2.
// Flags such as kBold are added as bits.
void TestTerminalScreen::stylesOfACell_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("style"); // of the cell "x" at (0, 1)
    QTest::newRow("plain") << QByteArray("ax") << 0;
    QTest::newRow("red, bold") << QByteArray("a\x1b[1;31mx") << int(2 | CellStyle::kBold);
    // 94 is bright blue, colour 12, stored as 13; 42 is a green background, colour 2, stored as 3.
    QTest::newRow("bright blue on dark green")
        << QByteArray("a\x1b[94;42mx") << int(CellStyle::WithBackground(13, 3));
    QTest::newRow("reverse video and underline")
        << QByteArray("a\x1b[7;4mx") << int(CellStyle::kReverse | CellStyle::kUnderline);
    // Entry 196 of the 256 is a pure red. The nearest of the sixteen is bright red, colour 9, so
    // 10 is stored.
    QTest::newRow("a 256-colour red is the nearest of sixteen")
        << QByteArray("a\x1b[38;5;196mx") << 10;
    // The nearest here is bright white, colour 15, stored as 16.
    QTest::newRow("RGB white") << QByteArray("a\x1b[38;2;250;250;250mx") << 16;
    QTest::newRow("reset") << QByteArray("\x1b[31ma\x1b[0mx") << 0;
}

void TestTerminalScreen::stylesOfACell() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, style);
    TerminalScreen screen(2, 10);
    feed(screen, bytes);
    const TerminalRow row = screen.Row(0);
    QCOMPARE(row.text, QString("ax"));
    CellStyle::Style at = 0;
    // A run holds from its index up to the next run, so the last one that starts at or before cell
    // 1 gives the style of "x". This needs the runs in rising order; with none there, the style
    // stays 0.
    for (const CellStyle::Run& run : row.styles)
        if (run.index <= 1)
            at = run.style;
    QCOMPARE(int(at), style);
}

// A row with key -1 is typed as its character. Other rows name a TerminalKey, and their character
// 0 is not used.
void TestTerminalScreen::keysSendWhatATerminalSends_data() {
    QTest::addColumn<int>("key"); // a TerminalKey, or -1 for the character
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a letter") << -1 << uint('a') << 0 << QByteArray("a");
    QTest::newRow("a Chinese character, in UTF-8")
        << -1 << uint(0x4e2d) << 0 << QByteArray("\xe4\xb8\xad");
    // Ctrl keeps the low five bits of the character: "c" is 0x63, which gives 0x03.
    QTest::newRow("Ctrl+C") << -1 << uint('c') << int(kControl) << QByteArray("\x03");
    // Built from a count and a character, because QByteArray("\0") would stop at the NUL and be
    // empty.
    QTest::newRow("Ctrl+Space is NUL") << -1 << uint(' ') << int(kControl) << QByteArray(1, '\0');
    // Ctrl turns "x" (0x78) into 0x18 first, and Alt then puts an Escape in front of it.
    QTest::newRow("Ctrl+Alt+x") << -1 << uint('x') << int(kControl | kAlt)
                                << QByteArray("\x1b\x18");
    QTest::newRow("Ctrl+[ is Escape") << -1 << uint('[') << int(kControl) << QByteArray("\x1b");
    QTest::newRow("Alt+x") << -1 << uint('x') << int(kAlt) << QByteArray("\x1bx");
    QTest::newRow("Return") << int(TerminalKey::Enter) << 0u << 0 << QByteArray("\r");
    QTest::newRow("Backspace") << int(TerminalKey::Backspace) << 0u << 0 << QByteArray("\x7f");
    QTest::newRow("Tab") << int(TerminalKey::Tab) << 0u << 0 << QByteArray("\t");
    QTest::newRow("Escape") << int(TerminalKey::Escape) << 0u << 0 << QByteArray("\x1b");
    QTest::newRow("Up") << int(TerminalKey::Up) << 0u << 0 << QByteArray("\x1b[A");
    QTest::newRow("Left") << int(TerminalKey::Left) << 0u << 0 << QByteArray("\x1b[D");
    // The 5 is 1 plus 4, the value that stands for Ctrl in xterm's numbering of the modifiers.
    QTest::newRow("Ctrl+Right") << int(TerminalKey::Right) << 0u << int(kControl)
                                << QByteArray("\x1b[1;5C");
    QTest::newRow("Delete") << int(TerminalKey::Delete) << 0u << 0 << QByteArray("\x1b[3~");
    QTest::newRow("Home") << int(TerminalKey::Home) << 0u << 0 << QByteArray("\x1b[H");
    QTest::newRow("Page Down") << int(TerminalKey::PageDown) << 0u << 0 << QByteArray("\x1b[6~");
    QTest::newRow("F1") << int(TerminalKey::F1) << 0u << 0 << QByteArray("\x1bOP");
    QTest::newRow("F5") << int(TerminalKey::F5) << 0u << 0 << QByteArray("\x1b[15~");
    QTest::newRow("F12") << int(TerminalKey::F12) << 0u << 0 << QByteArray("\x1b[24~");
}

void TestTerminalScreen::keysSendWhatATerminalSends() {
    QFETCH(int, key);
    QFETCH(uint, character);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, bytes);
    TerminalScreen screen(2, 10);
    Answers answers;
    screen.SetListener(&answers);
    if (key < 0)
        screen.Type(char32_t(character), modifiers);
    else
        screen.Type(TerminalKey(key), modifiers);
    QCOMPARE(answers.sent, bytes);
    QCOMPARE(rowsOf(screen), (QStringList{"", ""})); // nothing typed shows by itself: the echo does
}

// One listener serves three checks in turn. The modes set on the way stay on, so the order of the
// steps counts.
void TestTerminalScreen::queriesAreAnsweredAndTheBellTold() {
    TerminalScreen screen(5, 20);
    Answers answers;
    screen.SetListener(&answers);
    // Where is the cursor? (a full-screen program asks, to learn the screen's size)
    feed(screen, "\x1b[3;7H\x1b[6n\a");
    // The answer counts from 1 as the move did, so the same 3 and 7 come back.
    QCOMPARE(answers.sent, QByteArray("\x1b[3;7R"));
    QCOMPARE(answers.bells, 1);
    // The cursor keys in application mode, as vi and less ask for them.
    answers.sent.clear();
    feed(screen, "\x1b[?1h");
    screen.Type(TerminalKey::Up);
    // In the table of keys, Up gives ESC [ A; the mode set above changes the second byte to "O".
    QCOMPARE(answers.sent, QByteArray("\x1bOA"));
    // A paste, marked as one where the program asked.
    answers.sent.clear();
    feed(screen, "\x1b[?2004h");
    screen.Paste("ls\n");
    // The pasted text goes out unchanged between the two marks, its line feed included.
    QCOMPARE(answers.sent, QByteArray("\x1b[200~ls\n\x1b[201~"));
}

void TestTerminalScreen::aPaneOneColumnWideTakesAWideCharacter() {
    // A window made narrow to nothing: the screen keeps the columns a wide character needs
    // (libvterm wrote past a one-column row).
    TerminalScreen screen(1, 1);
    QCOMPARE(screen.Columns(), TerminalScreen::kFewestColumns);
    // Mixes control characters, tabs, wide characters and line drawing at the narrowest width. No
    // row is compared after it: the point is to get through.
    feed(screen, "\x04\n\t<\x03\xe4\xb8\xad\xe6\x96\x87\x1b(0lqk\x1b\bB\t|");
    screen.Resize(3, 0);
    QCOMPARE(screen.Columns(), TerminalScreen::kFewestColumns);
    feed(screen, "\xe4\xb8\xad\xe4\xb8\xad");
    // A second wide character finds no room beside the first, so the last row holds one alone.
    QCOMPARE(screen.Row(2).text, QString("中"));
}

// Starts the tests without a GUI application, so they need no display.
QTEST_GUILESS_MAIN(TestTerminalScreen)
#include "tst_terminalscreen.moc"
