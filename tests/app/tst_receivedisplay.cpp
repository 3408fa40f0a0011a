// SPDX-License-Identifier: GPL-3.0-or-later
// The receive display in the real window: lines by time, display-line wrapping, counters,
// the check-box pair and the pane's capacity.
#include "AccessiblePane.h"
#include "AnsiColours.h"
#include "FakeClock.h"
#include "HeardText.h"
#include "LocaleCodec.h"
#include "ReceivePane.h"
#include "TestWindow.h"
#include "UpperCaseLineEdit.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtEndian>

class TestReceiveDisplay : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { LocaleCodec::SetCharsetForTesting({}); }
    void pauseDecidesTheLine_data();
    void pauseDecidesTheLine();
    void firstChunkAfterClearStartsALine();
    void hexLinesHoldThirtyTwoPairs();
    void textModeLinesAndBreaks();
    void characterCutBetweenChunks();
    void lineBreakModeOnEmptyPane();
    void heldBytesShowWithTheNextChunk_data();
    void heldBytesShowWithTheNextChunk();
    void countsTheBytesRead();
    void checkBoxesKeepLineBreaksTextual_data();
    void checkBoxesKeepLineBreaksTextual();
    void fullPaneDropsItsOldestLines();
    void scrolledBackViewKeepsItsText();
    void sameBytesCutAnywhereGiveTheSamePane_data();
    void sameBytesCutAnywhereGiveTheSamePane();
    void linesOfATimedStream_data();
    void linesOfATimedStream();
    void heldByteShowsWithItsFrame_data();
    void heldByteShowsWithItsFrame();
    void chunksOfOneFrameAreShownTogether();
    void copyHasOnlyTheDataLineBreaks_data();
    void copyHasOnlyTheDataLineBreaks();
    void enterTypedIntoAWrappedLineIsALineBreak();
    void clicksSelectAWordAndALineOverTheirWraps();
    void screenReaderReadsThePane();
    void ansiColoursShowAsColour();
    void theBoardsCharactersAreNeverMarks_data();
    void theBoardsCharactersAreNeverMarks();
    void characterCutInAChineseLocale();
    void aCutCharacterKeepsItsRowsColour_data();
    void aCutCharacterKeepsItsRowsColour();
    void fontSizeFollowsKeysAndWheel_data();
    void fontSizeFollowsKeysAndWheel();

  private:
    // A chunk as the loop shows it, on the pane at once rather than at the next frame.
    static void show(WindowUnderTest& w, const QByteArray& bytes) {
        w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             uint32_t(bytes.size()));
        w.Pane().Flush();
    }
    static QStringList lines(WindowUnderTest& w) {
        QStringList out;
        for (qsizetype row = 0; row < w.mem->RowCount(); ++row)
            out << w.mem->RowText(row);
        return out;
    }
    // The text of the display line at a position, or at a point of the pane.
    static QString rowAt(WindowUnderTest& w, qsizetype position) {
        const LineStore& store = w.mem->Store();
        return store.Line(store.PlaceOf(position).line).toString();
    }
};

void TestReceiveDisplay::pauseDecidesTheLine_data() {
    QTest::addColumn<quint64>("gap");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("50 ms") << quint64(50) << QStringList{"01 02 03 "};
    QTest::newRow("exactly 100 ms") << quint64(100) << QStringList{"01 02 03 "};
    QTest::newRow("101 ms") << quint64(101) << QStringList{"01 02 ", "03 "};
    // A pause of 2^32 ms plus 50 is no short pause, whatever the uptime.
    QTest::newRow("2^32 + 50 ms") << (quint64(1) << 32) + 50 << QStringList{"01 02 ", "03 "};
}

void TestReceiveDisplay::pauseDecidesTheLine() {
    QFETCH(quint64, gap);
    QFETCH(QStringList, expected);
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    show(*w, "\x01\x02");
    clock.now += gap;
    show(*w, "\x03");
    QCOMPARE(lines(*w), expected);
    QCOMPARE(w->Stream().LastReadMs(), clock.now);
}

void TestReceiveDisplay::firstChunkAfterClearStartsALine() {
    TestWindow w;
    FakeClock clock(50000);
    // The help text is there at start: a chunk after a pause goes below it.
    show(*w, "\x41");
    QCOMPARE(lines(*w).size(), 16);
    QCOMPARE(lines(*w).last(), QString("41 "));
    show(*w, "\x42");
    QCOMPARE(lines(*w).last(), QString("41 42 "));
    // After Clear the next chunk starts the pane whatever the time.
    w->btnClear->click();
    show(*w, "\x43");
    QCOMPARE(lines(*w), QStringList{"43 "});
}

void TestReceiveDisplay::hexLinesHoldThirtyTwoPairs() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += char(i);
    show(*w, bytes.first(20));
    show(*w, bytes.sliced(20)); // continues, wrapping after the 32nd pair
    const QStringList got = lines(*w);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].size(), ReceiveMemo::kColumns);
    QVERIFY(got[0].startsWith("00 01 02 "));
    QVERIFY(got[0].endsWith("1F "));
    QCOMPARE(got[1], QString("20 21 22 23 24 25 26 27 "));
    QCOMPARE(w->Pane().LineCount(), 2);
}

void TestReceiveDisplay::textModeLinesAndBreaks() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, "ab\r\ncd");
    show(*w, "ef");
    QCOMPARE(lines(*w), (QStringList{"ab", "cdef"}));
    // A long run without a pause is cut into display lines, never into one growing paragraph.
    show(*w, QByteArray(200, 'x'));
    const QStringList got = lines(*w);
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[1].size(), ReceiveMemo::kColumns);
    QCOMPARE(got[3].size(), 4 + 200 - 2 * ReceiveMemo::kColumns);
}

void TestReceiveDisplay::characterCutBetweenChunks() {
    TestWindow w;
    FakeClock clock(50000);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    // Within one frame a cut character waits for its rest.
    for (const char* chunk : {"a\xE4\xB8", "\xAD\xE6", "\x96"}) // "中" E4 B8 AD, "文" E6 96 87
        w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(chunk), uint32_t(qstrlen(chunk)));
    QCOMPARE(w->mem->toPlainText(), QString(""));
    w->Pane().Flush(); // the frame ends: what is held shows as it stands
    QCOMPARE(w->mem->toPlainText(), QString("a中\uFFFD\uFFFD"));
    show(*w, "\x87"
             "b"); // its rest comes: the mark was the character
    QCOMPARE(w->mem->toPlainText(), QString("a中文b"));
    QCOMPARE(w->Session().ReceivedCount(), 8);
    // A broken sequence still shows, as replacement characters.
    show(*w, "\xFF!");
    QCOMPARE(w->mem->toPlainText(), QString("a中文b\uFFFD!"));
}

void TestReceiveDisplay::lineBreakModeOnEmptyPane() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkN->setChecked(true);
    show(*w, "ab/cd");
    QCOMPARE(w->mem->toPlainText(), QString("ab\n/cd"));
    clock.now += 5000; // "/R" always continues the last line
    show(*w, "e/f");
    QCOMPARE(w->mem->toPlainText(), QString("ab\n/cde\n/f"));
}

void TestReceiveDisplay::heldBytesShowWithTheNextChunk_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<bool>("secondInText");
    QTest::addColumn<bool>("clearBetween");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("shown");
    QTest::newRow("C0 is shown at once")
        << QByteArray("x\xC0") << true << false << QByteArray("y") << QString("x\uFFFDy");
    QTest::newRow("F5 is shown at once")
        << QByteArray("x\xF5") << true << false << QByteArray("y") << QString("x\uFFFDy");
    QTest::newRow("FF alone is shown at once")
        << QByteArray("\xFF") << true << false << QByteArray("y") << QString("\uFFFDy");
    // Shown as it stood at its frame's end, never again in front of later bytes.
    QTest::newRow("held, then hex") << QByteArray("a\xE4\xB8") << false << false
                                    << QByteArray("\x41") << QString("a\uFFFD\uFFFD41 ");
    QTest::newRow("held, then a byte that ends it wrongly")
        << QByteArray("a\xE4") << true << false << QByteArray("b") << QString("a\uFFFDb");
    QTest::newRow("Clear drops what is held")
        << QByteArray("a\xE4") << true << true << QByteArray("b") << QString("b");
}

void TestReceiveDisplay::heldBytesShowWithTheNextChunk() {
    QFETCH(QByteArray, first);
    QFETCH(bool, secondInText);
    QFETCH(bool, clearBetween);
    QFETCH(QByteArray, second);
    QFETCH(QString, shown);
    TestWindow w;
    FakeClock clock(50000);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, first);
    if (clearBetween)
        w->btnClear->click();
    w->checkAsc->setChecked(secondInText);
    show(*w, second);
    QCOMPARE(w->mem->toPlainText(), shown);
    QCOMPARE(w->Session().ReceivedCount(),
             int(first.size() + second.size())); // each byte counted once, on arrival
}

void TestReceiveDisplay::countsTheBytesRead() {
    TestWindow w;
    FakeClock clock(50000);
    show(*w, QByteArray("\x00\x41\xFF", 3));
    QCOMPARE(w->Session().ReceivedCount(), 3);
    w->checkN->setChecked(true);
    show(*w, "x/y/z"); // the line breaks shown are not bytes received
    QCOMPARE(w->Session().ReceivedCount(), 8);
    QTRY_COMPARE(w->labelRev->text(), QString("8")); // shown with the next frame
    w->btnClear->click();                            // clearing the pane leaves the count
    QCOMPARE(w->Session().ReceivedCount(), 8);
    w->cmdCls->click();
    QCOMPARE(w->Session().ReceivedCount(), 0);
    QCOMPARE(w->labelRev->text(), QString("0"));
}

void TestReceiveDisplay::checkBoxesKeepLineBreaksTextual_data() {
    QTest::addColumn<bool>("ascBefore");
    QTest::addColumn<bool>("nBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("ascAfter");
    QTest::addColumn<bool>("nAfter");
    QTest::newRow("tick /R ticks ASC") << false << false << "checkN" << true << true;
    QTest::newRow("untick ASC unticks /R") << true << true << "checkAsc" << false << false;
    QTest::newRow("tick ASC leaves /R") << false << false << "checkAsc" << true << false;
    QTest::newRow("untick /R leaves ASC") << true << true << "checkN" << true << false;
}

void TestReceiveDisplay::checkBoxesKeepLineBreaksTextual() {
    QFETCH(bool, ascBefore);
    QFETCH(bool, nBefore);
    QFETCH(QString, clicked);
    QFETCH(bool, ascAfter);
    QFETCH(bool, nAfter);
    TestWindow w;
    w->checkAsc->setChecked(ascBefore);
    w->checkN->setChecked(nBefore);
    w->findChild<QCheckBox*>(clicked)->click();
    QCOMPARE(w->checkAsc->isChecked(), ascAfter);
    QCOMPARE(w->checkN->isChecked(), nAfter);
}

void TestReceiveDisplay::fullPaneDropsItsOldestLines() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    // 32 bytes make one display line of hex pairs; each line starts with its number.
    auto line = [](int number) {
        QByteArray bytes(32, '\x5A');
        qToBigEndian<quint32>(quint32(number), bytes.data());
        return bytes;
    };
    // Past the capacity by more than a block (2^20 characters, 10,922 rows of hex pairs).
    const int total = ReceivePane::kCapacityLines + 20000;
    QByteArray frame;
    for (int i = 0; i < total; ++i) {
        frame += line(i);
        if (frame.size() == 32 * 500 || i == total - 1) {
            w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(frame.constData()),
                                  uint32_t(frame.size()));
            w->Pane().Flush();
            frame.clear();
        }
    }
    const qsizetype rows = w->mem->RowCount();
    // The oldest leave a block of the store at a time (a block holds 2^20 characters), and
    // only while the capacity stays.
    QVERIFY(rows > ReceivePane::kCapacityLines);
    QVERIFY(rows <= ReceivePane::kCapacityLines + (1 << 20) / ReceiveMemo::kColumns + 1);
    QVERIFY(rows < total);
    // The newest bytes are all there, in order, and the oldest left first.
    QCOMPARE(w->mem->RowText(rows - 1),
             QString::fromLatin1(line(total - 1).toHex(' ').toUpper() + ' '));
    const int first = int(total - rows);
    QCOMPARE(w->mem->RowText(0).left(12),
             QString::fromLatin1(line(first).first(4).toHex(' ').toUpper() + ' '));
    QCOMPARE(w->Session().ReceivedCount(), total * 32);
    // The caret and the view stay at the end.
    QCOMPARE(w->mem->CaretPosition(), w->mem->CharacterCount() - 1);
}

void TestReceiveDisplay::scrolledBackViewKeepsItsText() {
    TestWindow w;
    FakeClock clock(50000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QScrollBar* bar = w->mem->verticalScrollBar();
    // The help text at start fills more than the pane: the first bytes still scroll into view.
    QVERIFY(bar->maximum() > 0 && bar->value() == 0);
    show(*w, "first");
    QCOMPARE(bar->value(), bar->maximum());
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    QByteArray lines;
    const int held = ReceivePane::kCapacityLines - 50;
    for (int i = 0; i < held; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    show(*w, lines);
    QCOMPARE(bar->value(), bar->maximum()); // following the end
    bar->setValue(bar->maximum() - 1000);   // the user reads back
    const QString inView = rowAt(*w, w->mem->PositionAt(QPoint(5, 5)));
    QVERIFY(inView.startsWith("line "));
    const QString caretLine = rowAt(*w, w->mem->CaretPosition());
    // The oldest lines leave: a block of 2^16 lines once more than the capacity stays.
    const int more = 70000;
    show(*w, QByteArray("more\n").repeated(more));
    const int left = int(held + more + 1 - w->mem->RowCount());
    QVERIFY(left > 150);
    QCOMPARE(w->mem->RowText(0), QString("line %1").arg(left));
    QCOMPARE(rowAt(*w, w->mem->PositionAt(QPoint(5, 5))), inView);
    QCOMPARE(bar->value() < bar->maximum(), true);
    // Back at the end, the pane follows new text again.
    bar->setValue(bar->maximum());
    show(*w, "last");
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(rowAt(*w, w->mem->CaretPosition()), QString("last"));
    QVERIFY(caretLine != "last");
}

void TestReceiveDisplay::sameBytesCutAnywhereGiveTheSamePane_data() {
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<bool>("lineBreakMode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hex") << false << false << QByteArray("\x01\r\n\x00\xFF\xC3\x41", 7)
                         << QString("01 0D 0A 00 FF C3 41 ");
    QTest::newRow("CR LF lines") << true << false << QByteArray("T=1\r\nT=2\r\nT=3\r\n")
                                 << QString("T=1\nT=2\nT=3\n");
    QTest::newRow("lone CR and LF, blank lines")
        << true << false << QByteArray("a\rb\nc\r\n\r\nd\n\re") << QString("a\nb\nc\n\nd\n\ne");
    QTest::newRow("characters and a broken one")
        << true << false << QByteArray("中文\xE4\xB8!\r\nok\xC3")
        << QString("中文\uFFFD\uFFFD!\nok\uFFFD");
    QTest::newRow("/R") << true << true << QByteArray("ab/cd\r\n/ef") << QString("ab\n/cd\n\n/ef");
}

void TestReceiveDisplay::sameBytesCutAnywhereGiveTheSamePane() {
    QFETCH(bool, textMode);
    QFETCH(bool, lineBreakMode);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    TestWindow w;
    FakeClock clock(50000);
    w->checkAsc->setChecked(textMode);
    w->checkN->setChecked(lineBreakMode);
    auto feed = [&](const QList<qsizetype>& cuts) {
        w->btnClear->click();
        qsizetype from = 0;
        for (qsizetype cut : cuts + QList<qsizetype>{bytes.size()}) {
            w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData() + from),
                                  uint32_t(cut - from));
            from = cut;
            clock.now += 10; // within one frame
        }
        w->Pane().Flush();
        return w->mem->toPlainText();
    };
    QCOMPARE(feed({}), shown);
    for (qsizetype cut = 1; cut < bytes.size(); ++cut)
        QVERIFY2(feed({cut}) == shown, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < bytes.size(); ++cut)
        everyByte << cut;
    QCOMPARE(feed(everyByte), shown);
}

void TestReceiveDisplay::linesOfATimedStream_data() {
    QTest::addColumn<QByteArrayList>("chunks"); // "+N" waits N ms
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a burst of CR LF lines")
        << QByteArrayList{"T=1\r\n", "+40", "T=2\r\n", "+40", "T=3\r\n", "+40", "T=4\r\n"}
        << QStringList{"T=1", "T=2", "T=3", "T=4", ""};
    QTest::newRow("CR and LF in separate reads")
        << QByteArrayList{"A1\r", "+30",  "\nB1\r\n", "+400",    "A2\r\n",
                          "+30",  "B2\r", "+200",     "\nC2\r\n"}
        << QStringList{"A1", "B1", "A2", "B2", "C2", ""};
    QTest::newRow("a pause starts a line; text after a line break goes after it")
        << QByteArrayList{"ab", "+50", "cd\r\n", "+50", "ef", "+150", "gh"}
        << QStringList{"abcd", "ef", "gh"};
    QTest::newRow("a line break right after a pause is that pause's line")
        << QByteArrayList{"prompt>", "+500", "\r\nout\r\n"} << QStringList{"prompt>", "out", ""};
    QTest::newRow("blank lines the board sent stay")
        << QByteArrayList{"a\r\n", "+500", "\r\nb"} << QStringList{"a", "", "b"};
}

void TestReceiveDisplay::linesOfATimedStream() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, expected);
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    for (const QByteArray& chunk : chunks) {
        if (chunk.startsWith('+'))
            clock.now += chunk.mid(1).toULongLong();
        else
            show(*w, chunk); // every chunk in a frame of its own: the worst case
    }
    QCOMPARE(lines(*w), expected);
}

void TestReceiveDisplay::heldByteShowsWithItsFrame_data() {
    QTest::addColumn<QByteArrayList>("chunks"); // "+N" waits N ms, "hex"/"text" switch the view
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("count");
    QTest::newRow("a reply ends with a cut character; the next comes later")
        << QByteArrayList{"RESP OK \xC3", "+2000", "NEXT"} << QString("RESP OK \uFFFD\nNEXT") << 13;
    QTest::newRow("echo, then the view switched to hex")
        << QByteArrayList{"\x12\xAB\xC6", "hex", "+300", "\x12\xAB\xC6"}
        << QString("\x12\uFFFD\uFFFD\n12 AB C6 ") << 6;
    QTest::newRow("the view switched within the frame")
        << QByteArrayList{"!nofr:ok\xC6", "hex", "\x41"} << QString("ok\uFFFD41 ") << 4;
    // The character completed may be the replacement character itself (a fuzzing finding).
    QTest::newRow("U+FFFD sent by the board, cut at a frame's end")
        << QByteArrayList{"x\xEF", "+5", "\xBF\xBDy"} << QString("x\uFFFDy") << 5;
    QTest::newRow("a cut character alone after a pause takes a line of its own")
        << QByteArrayList{"a", "+500", "\xE4", "+5", "\xB8\xAD"} << QString("a\n中") << 4;
}

void TestReceiveDisplay::heldByteShowsWithItsFrame() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, shown);
    QFETCH(int, count);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    for (QByteArray chunk : chunks) {
        if (chunk.startsWith('+')) {
            clock.now += chunk.mid(1).toULongLong();
        } else if (chunk == "hex" || chunk == "text") {
            w->checkAsc->setChecked(chunk == "text");
        } else {
            // "!nofr:" shows the chunk without ending its frame.
            const bool frameEnds = !chunk.startsWith("!nofr:");
            if (!frameEnds)
                chunk.remove(0, 6);
            const QString before = w->mem->toPlainText();
            w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(chunk.constData()),
                                  uint32_t(chunk.size()));
            if (frameEnds) // the frame comes by itself; nothing more needs to arrive
                QTRY_VERIFY(w->mem->toPlainText() != before);
        }
    }
    w->Pane().Flush();
    QCOMPARE(w->mem->toPlainText(), shown);
    QCOMPARE(w->Session().ReceivedCount(), count);
}

void TestReceiveDisplay::chunksOfOneFrameAreShownTogether() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    for (const char* chunk : {"\x01", "\x02", "\x03"})
        w->Session().ShowReceived(reinterpret_cast<const uint8_t*>(chunk), 1);
    QVERIFY(!w->Pane().IsEmpty());
    QTRY_COMPARE(w->mem->toPlainText(), QString("01 02 03 ")); // within a frame
    // Typing into the pane comes after what was received before.
    w->checkAsc->setChecked(true);
    w->Session().ShowReceived(reinterpret_cast<const uint8_t*>("ab"), 2);
    w->mem->setFocus();
    w->mem->MoveCaretToEnd();
    QTest::keyClicks(w->mem, "!");
    QCOMPARE(w->mem->toPlainText(), QString("01 02 03 ab!"));
}

void TestReceiveDisplay::copyHasOnlyTheDataLineBreaks_data() {
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<bool>("lineBreakMode");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QStringList>("displayLines");
    QByteArray bytes;
    QString pairs;
    for (int i = 0; i < 40; ++i) {
        bytes += char(i);
        pairs += QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    }
    QTest::newRow("hex pairs past the width") << false << false << QByteArrayList{bytes} << pairs
                                              << QStringList{pairs.left(96), pairs.mid(96)};
    const QByteArray words = "The quick brown fox jumps over the lazy dog; a board prints "
                             "long status lines that nobody wants cut in the middle of words.";
    QTest::newRow("text wraps after the last blank that fits")
        << true << false << QByteArrayList{words} << QString::fromLatin1(words)
        << QStringList{QString::fromLatin1(words.left(96)), QString::fromLatin1(words.mid(96))};
    // The row's own last character is a blank: the next word begins the next row.
    const QByteArray fits = QByteArray("abcde ").repeated(16) + "tail";
    QTest::newRow("a row that ends on a blank")
        << true << false << QByteArrayList{fits} << QString::fromLatin1(fits)
        << QStringList{QString::fromLatin1(fits.left(96)), "tail"};
    QTest::newRow("a word longer than a line is cut where it is")
        << true << false << QByteArrayList{QByteArray(200, 'x')} << QString(200, 'x')
        << QStringList{QString(96, 'x'), QString(96, 'x'), QString(8, 'x')};
    QTest::newRow("a blank at the very end of a full line")
        << true << false << QByteArrayList{QByteArray(95, 'a') + ' ' + "bc"}
        << QString(95, 'a') + " bc" << QStringList{QString(95, 'a') + ' ', "bc"};
    // A tab after a full row is a blank like any other: the word before it goes on with it,
    // and the tab takes the columns up to its stop on the new row.
    const QByteArray tabbed = "a " + QByteArray(94, 'b') + "\tzzz";
    QTest::newRow("a tab after a full row")
        << true << false << QByteArrayList{tabbed} << QString::fromLatin1(tabbed)
        << QStringList{"a ", QString(94, 'b') + '\t', "zzz"};
    QTest::newRow("the next chunk continues the wrapped line")
        << true << false << QByteArrayList{QByteArray(60, 'a') + ' ', QByteArray(60, 'b')}
        << QString(60, 'a') + ' ' + QString(60, 'b')
        << QStringList{QString(60, 'a') + ' ', QString(60, 'b')};
    QTest::newRow("the data's line breaks stay")
        << true << false << QByteArrayList{"ab\r\n" + QByteArray(100, 'y') + "\ncd"}
        << "ab\n" + QString(100, 'y') + "\ncd" << QStringList{"ab", QString(96, 'y'), "yyyy", "cd"};
    QTest::newRow("the /R breaks stay")
        << true << true << QByteArrayList{"x/y"} << "x\n/y" << QStringList{"x", "/y"};
    // Past 10,000 display lines the copy is joined on another thread, and comes the same.
    QByteArray many;
    for (int i = 0; i < 12000; ++i)
        many += "line " + QByteArray::number(i) + (i % 3 ? "\r\n" : " ") + QByteArray(90, 'w');
    QString manyCopied = QString::fromLatin1(many);
    manyCopied.replace("\r\n", "\n");
    QTest::newRow("a long selection")
        << true << false << QByteArrayList{many} << manyCopied << QStringList();
}

void TestReceiveDisplay::copyHasOnlyTheDataLineBreaks() {
    QFETCH(bool, textMode);
    QFETCH(bool, lineBreakMode);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, copied);
    QFETCH(QStringList, displayLines);
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(textMode);
    w->checkN->setChecked(lineBreakMode);
    for (const QByteArray& chunk : chunks)
        show(*w, chunk);
    if (!displayLines.isEmpty())
        QCOMPARE(lines(*w), displayLines); // the pane still wraps at its width
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w->mem, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->mem, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), copied);
    if (copied.size() < 10)
        return;
    // A part of a line copied or dragged out is the text between its ends, wraps left out.
    w->mem->Select(2, w->mem->CharacterCount() - 3);
    w->mem->copy();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), copied.mid(2, copied.size() - 4));
}

void TestReceiveDisplay::clicksSelectAWordAndALineOverTheirWraps() {
    TestWindow w;
    FakeClock clock(50000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    const QString word = "NOSPACE" + QString(150, 'x') + "END";
    const QString han = QString(72, QChar(0x4E2D)); // 144 columns: wrapped after 48
    show(*w, "head " + word.toLatin1() + " tail\r\n" + han.toUtf8() + "\r\nnext\r\n");
    w->Pane().Flush();
    const LineStore& store = w->mem->Store();
    // "head " on a row of its own, the word over the next two, the Chinese over two more.
    QCOMPARE(lines(*w).size(), 7);
    auto pointOn = [&](int row, int index) {
        return w->mem->CaretRect(store.OffsetOf(store.First() + row) + index).center() +
               QPoint(2, 0);
    };
    QWidget* view = w->mem->viewport();
    // A double click on either row of a wrapped word selects the whole word.
    for (const QPoint& at : {pointOn(1, 10), pointOn(2, 3)}) {
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(w->mem->SelectedText(), word);
    }
    QTest::mouseDClick(view, Qt::LeftButton, {}, pointOn(4, 1));
    QCOMPARE(w->mem->SelectedText(), han);
    // A third click at once selects the data line, all its rows (the events' time stamps
    // tell how far apart the clicks were: QTest sets them, no clock is waited for).
    QTest::mouseDClick(view, Qt::LeftButton, {}, pointOn(2, 3));
    QTest::mouseClick(view, Qt::LeftButton, {}, pointOn(2, 3));
    QCOMPARE(w->mem->SelectedText(), "head " + word + " tail");
    // The same third click later, or elsewhere, is a click again: the caret, no selection.
    QTest::mouseDClick(view, Qt::LeftButton, {}, pointOn(2, 3));
    QTest::mouseClick(view, Qt::LeftButton, {}, pointOn(2, 3),
                      QApplication::doubleClickInterval() + 50);
    QVERIFY(!w->mem->HasSelection());
    QTest::mouseDClick(view, Qt::LeftButton, {}, pointOn(2, 3));
    QTest::mouseClick(view, Qt::LeftButton, {}, pointOn(5, 1));
    QVERIFY(!w->mem->HasSelection());
    // The pane's text is as it was.
    QCOMPARE(w->mem->toPlainText().remove('\n'), "head " + word + " tail" + han + "next");
}

void TestReceiveDisplay::enterTypedIntoAWrappedLineIsALineBreak() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, QByteArray(100, 'z'));
    w->mem->Select(96 + 1 + 2, 96 + 1 + 2); // two characters into the wrapped part
    QTest::keyClick(w->mem, Qt::Key_Return);
    w->mem->selectAll();
    w->mem->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(98, 'z') + '\n' + QString(2, 'z'));

    // Typing into the first row of a long line wraps the whole line again: no short row is
    // left in its middle. Backspace at the start of a wrapped row takes the character before
    // the wrap; Down keeps the column over double-width characters.
    w->btnClear->click();
    QByteArray words;
    for (int i = 0; i < 40; ++i)
        words += "w" + QByteArray::number(i).rightJustified(2, '0') + "xx ";
    show(*w, words + "\r\n" + QByteArray("中文字符测试 end") + "\r\n");
    const QStringList before = lines(*w);
    QCOMPARE(before.size(), 5);
    w->mem->Select(10, 10);
    QTest::keyClicks(w->mem, "0123456789");
    const QStringList after = lines(*w);
    QCOMPARE(after.size(), 5);
    QVERIFY(after[0].size() >= 80 && after[1].size() >= 80); // filled again, not left short
    w->mem->selectAll();
    w->mem->copy();
    QCOMPARE(QGuiApplication::clipboard()->text().section('\n', 0, 0),
             QString::fromLatin1(words.left(10)) + "0123456789" +
                 QString::fromLatin1(words.mid(10)));
    const QString beforeBack = w->mem->TextBetween(0, w->mem->CharacterCount());
    const qsizetype wrapAt = w->mem->RowText(0).size(); // where row 0 ends in that text
    const qsizetype secondRow = w->mem->Store().OffsetOf(w->mem->Store().First() + 1);
    w->mem->Select(secondRow, secondRow);
    QTest::keyClick(w->mem, Qt::Key_Backspace); // the character before the wrap goes
    QCOMPARE(w->mem->TextBetween(0, w->mem->CharacterCount()),
             QString(beforeBack).remove(wrapAt - 1, 1));
    const qsizetype cjkRow = w->mem->Store().OffsetOf(w->mem->Store().End() - 2);
    const qsizetype aboveCjk = w->mem->Store().OffsetOf(w->mem->Store().End() - 3);
    w->mem->Select(aboveCjk + 4, aboveCjk + 4);
    QTest::keyClick(w->mem, Qt::Key_Down);
    QCOMPARE(w->mem->CaretPosition(), cjkRow + 2); // after 中文: column 4
}

void TestReceiveDisplay::screenReaderReadsThePane() {
    // Positions count each display line and one line break after it, as in a text field.
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, "one two\r\n" + QByteArray(100, 'z'));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(w->mem);
    QCOMPARE(spoken->role(), QAccessible::EditableText);
    QVERIFY(spoken->state().multiLine && spoken->state().editable);
    QAccessibleTextInterface* text = spoken->textInterface();
    QVERIFY(text);
    const QString all = "one two\n" + QString(96, 'z') + "\nzzzz";
    QCOMPARE(text->characterCount(), all.size());
    QCOMPARE(text->text(0, text->characterCount()), all);
    QCOMPARE(text->text(5, 10), all.mid(5, 5));
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(9, QAccessible::LineBoundary, &start, &end), QString(96, 'z'));
    QCOMPARE(start, 8);
    QCOMPARE(end, 104);
    QCOMPARE(text->textAfterOffset(9, QAccessible::LineBoundary, &start, &end), QString("zzzz"));
    QCOMPARE(text->textBeforeOffset(9, QAccessible::LineBoundary, &start, &end),
             QString("one two"));
    QCOMPARE(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), QString("two"));
    QCOMPARE(text->cursorPosition(), all.size()); // following the end
    // A selection made by the screen reader is the pane's, and the other way round.
    text->setSelection(0, 4, 7);
    QCOMPARE(w->mem->SelectedText(), QString("two"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 4);
    QCOMPARE(end, 7);
    QCOMPARE(text->cursorPosition(), 7);
    QCOMPARE(text->offsetAtPoint(text->characterRect(9).center()), 9);
    w->mem->selectAll();
    text->selection(0, &start, &end);
    QCOMPARE(end - start, all.size());
    // On a long pane one request gets at most a bounded part: a range its first part, the
    // whole text its newest part, where it says.
    QByteArray rows;
    for (int i = 0; i < kLongestAccessibleText / 90; ++i)
        rows += QByteArray::number(i).rightJustified(89, '.') + "\r\n";
    show(*w, rows);
    const int count = text->characterCount();
    QVERIFY(count > kLongestAccessibleText);
    QCOMPARE(text->text(0, count), w->mem->RowsBetween(0, kLongestAccessibleText));
    QCOMPARE(text->text(9, 20), all.mid(9, 11)); // a short range is whole
    const QString newest = text->textAtOffset(0, QAccessible::NoBoundary, &start, &end);
    QCOMPARE(end, count);
    QCOMPARE(start, count - kLongestAccessibleText);
    QCOMPARE(newest, w->mem->RowsBetween(start, end));
}

void TestReceiveDisplay::ansiColoursShowAsColour() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    // Off, as the window starts: ESC shows as it came.
    QVERIFY(!w->menuAnsiColours->isChecked());
    show(*w, "\x1b[31mred\x1b[0m\r\n");
    QCOMPARE(lines(*w), QStringList({"\x1b[31mred\x1b[0m", ""}));
    w->btnClear->click();
    w->menuAnsiColours->trigger();
    // What a text log is given: the text, no marks.
    HeardText record;
    w->Pane().AddListener(&record);
    // On: a colour cut between reads, a clear-line sequence, CR LF across a colour change.
    show(*w, "\x1b[1;32mOK\x1b[0m plain \x1b[2K\r");
    show(*w, "\x1b[0m\n\x1b[3");
    show(*w, "1mE\x1b[0m");
    QCOMPARE(lines(*w), QStringList({"OK plain ", "E"}));
    using Runs = QList<std::pair<qsizetype, int>>;
    auto runs = [&](qsizetype row) {
        Runs out;
        for (const LineStore::StyleRun& run : w->mem->Store().Styles(w->mem->Store().First() + row))
            out << std::pair{run.index, int(run.style)};
        return out;
    };
    QCOMPARE(runs(0), (Runs{{0, AnsiColours::kBold | 3}, {2, 0}}));
    QCOMPARE(runs(1), (Runs{{0, 2}})); // the reset after "E" is where the next text begins
    // Copy, find and the text log see the text only.
    w->mem->selectAll();
    w->mem->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("OK plain \nE"));
    QCOMPARE(record.text, QString("OK plain \nE"));
    w->Pane().RemoveListener(&record);
    // A wrapped row goes on in its colour.
    show(*w, "\r\n\x1b[34m" + QByteArray(100, 'b'));
    QCOMPARE(runs(3), (Runs{{0, 5}}));
    // Hex pairs are never coloured, and the colour does not go on after them.
    w->checkAsc->setChecked(false);
    clock.now += 200; // a line of its own
    show(*w, "\x1b[31m");
    QCOMPARE(lines(*w).last(), QString("1B 5B 33 31 6D "));
    QCOMPARE(runs(w->mem->RowCount() - 1), Runs{});
    w->checkAsc->setChecked(true);
    show(*w, "after");
    QCOMPARE(runs(w->mem->RowCount() - 1), Runs{});
}

void TestReceiveDisplay::theBoardsCharactersAreNeverMarks_data() {
    // U+FDD2 (EF B7 92) and U+FDE1 (EF B7 A1) are what the pane uses for red and bold.
    QTest::addColumn<bool>("colours");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::newRow("colours off") << false
                                 << QByteArrayList{"A\xEF\xB7\x92"
                                                   "B\xEF\xB7\xA1"
                                                   "C"};
    QTest::newRow("colours off, cut between reads") << false
                                                    << QByteArrayList{"A\xEF\xB7",
                                                                      "\x92"
                                                                      "B\xEF",
                                                                      "\xB7\xA1"
                                                                      "C"};
    QTest::newRow("colours on, cut between reads") << true
                                                   << QByteArrayList{"A\xEF\xB7",
                                                                     "\x92"
                                                                     "B\xEF",
                                                                     "\xB7\xA1"
                                                                     "C"};
}

void TestReceiveDisplay::theBoardsCharactersAreNeverMarks() {
    QFETCH(bool, colours);
    QFETCH(QByteArrayList, chunks);
    TestWindow w;
    FakeClock clock(50000);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    if (colours)
        w->menuAnsiColours->trigger();
    HeardText record;
    w->Pane().AddListener(&record);
    for (const QByteArray& chunk : chunks)
        show(*w, chunk); // each its own frame: a cut character shows, then is completed
    w->Pane().RemoveListener(&record);
    // Each shows as the character no text carries, in the pane's own look, and the log has it.
    QCOMPARE(lines(*w), QStringList{"A\uFFFDB\uFFFDC"});
    QVERIFY(w->mem->Store().Styles(w->mem->Store().First()).isEmpty());
    QCOMPARE(record.text, QString("A\uFFFDB\uFFFDC"));
}

void TestReceiveDisplay::characterCutInAChineseLocale() {
    // In GB18030 "A中B" is 41 D6 D0 42: cut after D6, the character waits for its rest.
    TestWindow w;
    FakeClock clock(50000);
    LocaleCodec::SetCharsetForTesting("GB18030");
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    w->Session().ShowReceived(reinterpret_cast<const uint8_t*>("A\xD6"), 2);
    w->Session().ShowReceived(reinterpret_cast<const uint8_t*>("\xD0"
                                                           "B"),
                          2);
    w->Pane().Flush();
    QCOMPARE(lines(*w), QStringList{"A中B"});
    // Cut at a frame's end, it shows as a mark and is completed by the next frame.
    show(*w, "\xD6");
    show(*w, "\xD0");
    QCOMPARE(lines(*w), QStringList{"A中B中"});
}

void TestReceiveDisplay::aCutCharacterKeepsItsRowsColour_data() {
    // "中" is E4 B8 AD: cut at a frame's end it shows as marks in the row's colour, and is
    // completed by the next frame; a colour sequence may be cut too, before or after it.
    QTest::addColumn<QByteArrayList>("frames");
    QTest::newRow("the character cut") << QByteArrayList{"\x1b[31mA\xE4\xB8", "\xAD"
                                                                              "B\x1b[0mc"};
    QTest::newRow("the character and then the reset cut") << QByteArrayList{"\x1b[31mA\xE4",
                                                                            "\xB8\xAD"
                                                                            "B\x1b[0",
                                                                            "mc"};
    QTest::newRow("the colour cut, then the character") << QByteArrayList{"\x1b[3", "1mA\xE4\xB8",
                                                                          "\xAD"
                                                                          "B\x1b[0mc"};
    QTest::newRow("the character cut just after the reset began")
        << QByteArrayList{"\x1b[31mA\xE4\xB8",
                          "\xAD"
                          "B\x1b",
                          "[0mc"};
}

void TestReceiveDisplay::aCutCharacterKeepsItsRowsColour() {
    QFETCH(QByteArrayList, frames);
    TestWindow w;
    FakeClock clock(50000);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    w->menuAnsiColours->trigger();
    for (const QByteArray& frame : frames)
        show(*w, frame);
    QCOMPARE(lines(*w), QStringList{"A中Bc"});
    QList<std::pair<qsizetype, int>> runs;
    for (const LineStore::StyleRun& run : w->mem->Store().Styles(w->mem->Store().First()))
        runs << std::pair{run.index, int(run.style)};
    QCOMPARE(runs, (QList<std::pair<qsizetype, int>>{{0, 2}, {3, 0}}));
}

void TestReceiveDisplay::fontSizeFollowsKeysAndWheel_data() {
    // Key sequences typed in the command field, or "wheel N" / "Ctrl+wheel N" over the pane.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("scrolled"); // the view left the end
    QTest::newRow("Ctrl+plus") << QStringList{"Ctrl++"} << 13 << false;
    QTest::newRow("Ctrl+=") << QStringList{"Ctrl+="} << 13 << false;
    QTest::newRow("Ctrl+minus") << QStringList{"Ctrl+-"} << 11 << false;
    QTest::newRow("Ctrl+0 goes back") << QStringList{"Ctrl++", "Ctrl++", "Ctrl+0"} << 12 << false;
    QTest::newRow("not above 48") << QStringList(40, "Ctrl++") << 48 << false;
    QTest::newRow("not below 8") << QStringList(6, "Ctrl+-") << 8 << false;
    QTest::newRow("Ctrl+wheel away, two notches") << QStringList{"Ctrl+wheel 240"} << 14 << false;
    QTest::newRow("Ctrl+wheel towards") << QStringList{"Ctrl+wheel -120"} << 11 << false;
    QTest::newRow("Ctrl+wheel in fine steps")
        << QStringList{"Ctrl+wheel 60", "Ctrl+wheel 40", "Ctrl+wheel 20", "Ctrl+wheel -60"} << 13
        << false;
    QTest::newRow("a high-resolution wheel, eight steps of 15")
        << QStringList(8, "Ctrl+wheel 15") << 13 << false;
    QTest::newRow("plain wheel scrolls") << QStringList{"wheel 120"} << 12 << true;
}

void TestReceiveDisplay::fontSizeFollowsKeysAndWheel() {
    QFETCH(QStringList, steps);
    QFETCH(int, pixels);
    QFETCH(bool, scrolled);
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QByteArray bytes;
    for (int i = 0; i < 100 * 32; ++i)
        bytes += char(i);
    show(*w, bytes); // a hundred rows of hex pairs, the view at the end
    const QStringList shown = lines(*w);
    QScrollBar* bar = w->mem->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    w->edtCmd->setFocus();
    for (const QString& step : steps) {
        if (step.contains("wheel")) {
            const int delta = step.section(' ', 1).toInt();
            const QPointF at(20, 20);
            QWheelEvent wheel(at, w->mem->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton,
                              step.startsWith("Ctrl") ? Qt::ControlModifier : Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w->mem->viewport(), &wheel);
        } else {
            QTest::keySequence(w->edtCmd, QKeySequence(step));
        }
    }
    QCOMPARE(w->mem->FontPixelSize(), pixels);
    QCOMPARE(w->mem->font().pixelSize(), pixels);
    // Rows, line height and scroll range follow the font; the view stays at the end.
    const int lineHeight = QFontMetrics(w->mem->font()).lineSpacing();
    const int rows =
        std::max(1, (w->mem->viewport()->height() - ReceiveMemo::kMargin) / lineHeight);
    QCOMPARE(w->mem->RowsInView(), rows);
    QCOMPARE(bar->maximum(), int(w->mem->RowCount()) - rows);
    QCOMPARE(bar->value() < bar->maximum(), scrolled);
    // Rows scroll sideways only when they are wider than the pane: never at the design's size.
    QScrollBar* across = w->mem->horizontalScrollBar();
    if (pixels <= 12)
        QCOMPARE(across->maximum(), 0);
    if (pixels == 48) {
        QVERIFY(across->maximum() > 0);
        QCOMPARE(across->value(), 0); // following the stream leaves the view at the left
        // A selection the program makes (a match found) is scrolled into view sideways.
        const qsizetype end = w->mem->CharacterCount() - 1;
        w->mem->Select(end - 2, end);
        QVERIFY(across->value() > 0);
        const QRect caret = w->mem->CaretRect(end);
        QVERIFY(caret.left() >= 0 && caret.right() < w->mem->viewport()->width());
        w->mem->Select(2, 0);
        QCOMPARE(across->value(), 0);
    }
    // The rulers stand beside the pane only where their numbers match its grid.
    QCOMPARE(w->Memo2->isVisible(), pixels == 12);
    QCOMPARE(w->Memo1->isVisible(), pixels == 12);
    // What the pane holds and the command field are left alone.
    QCOMPARE(lines(*w), shown);
    QCOMPARE(w->edtCmd->text(), QString("COMMAND"));
}

QTEST_MAIN(TestReceiveDisplay)
#include "tst_receivedisplay.moc"
