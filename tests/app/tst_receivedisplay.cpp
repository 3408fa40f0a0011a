// SPDX-License-Identifier: GPL-3.0-or-later
// The receive display in the real window: lines by time, display-line wrapping, counters,
// the check-box pair and the pane's capacity.
#include "FakeClock.h"
#include "LocaleCodec.h"
#include "ReceivePane.h"
#include "TestWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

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
    void fullPaneIsClearedCountStays();
    void chunksOfOneFrameAreShownTogether();
    void copyHasOnlyTheDataLineBreaks_data();
    void copyHasOnlyTheDataLineBreaks();
    void enterTypedIntoAWrappedLineIsALineBreak();

  private:
    // A chunk as the loop shows it, on the pane at once rather than at the next frame.
    static void show(TfrmMain& w, const QByteArray& bytes) {
        w.ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
        w.Pane().Flush();
    }
    static QStringList lines(TfrmMain& w) {
        QStringList out;
        for (QTextBlock b = w.mem->document()->begin(); b.isValid(); b = b.next())
            out << b.text();
        return out;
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
    QCOMPARE(w->lastRxTime, clock.now);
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
    QCOMPARE(got[0].size(), ReceivePane::kColumns);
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
    QCOMPARE(got[1].size(), ReceivePane::kColumns);
    QCOMPARE(got[3].size(), 4 + 200 - 2 * ReceivePane::kColumns);
}

void TestReceiveDisplay::characterCutBetweenChunks() {
    TestWindow w;
    FakeClock clock(50000);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, "a\xE4\xB8"); // "中" is E4 B8 AD
    show(*w, "\xAD\xE6");  // "文" is E6 96 87
    show(*w, "\x96");
    QCOMPARE(w->mem->toPlainText(), QString("a中"));
    show(*w, "\x87"
             "b");
    QCOMPARE(w->mem->toPlainText(), QString("a中文b"));
    QCOMPARE(w->rxTotal, 8);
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
    QTest::newRow("held, then hex")
        << QByteArray("a\xE4\xB8") << false << false << QByteArray("\x41") << QString("aE4 B8 41 ");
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
    QCOMPARE(w->rxTotal, int(first.size() + second.size())); // each byte counted once, on arrival
}

void TestReceiveDisplay::countsTheBytesRead() {
    TestWindow w;
    FakeClock clock(50000);
    show(*w, QByteArray("\x00\x41\xFF", 3));
    QCOMPARE(w->rxTotal, 3);
    w->checkN->setChecked(true);
    show(*w, "x/y/z"); // the line breaks shown are not bytes received
    QCOMPARE(w->rxTotal, 8);
    QTRY_COMPARE(w->labelRev->text(), QString("8")); // shown with the next frame
    w->btnClear->click();                            // clearing the pane leaves the count
    QCOMPARE(w->rxTotal, 8);
    w->cmdCls->click();
    QCOMPARE(w->rxTotal, 0);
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

void TestReceiveDisplay::fullPaneIsClearedCountStays() {
    TestWindow w;
    FakeClock clock(50000);
    const QByteArray chunk(256, '\x5A');
    int32_t shown = 0;
    // Each chunk fills eight display lines; keep going until the pane runs over.
    while (w->mem->document()->blockCount() > 1 || shown == 0) {
        show(*w, chunk);
        shown += 256;
        QVERIFY(shown < 256 * ReceivePane::kCapacityLines);
    }
    QVERIFY(w->mem->document()->blockCount() <= ReceivePane::kCapacityLines);
    QCOMPARE(w->mem->toPlainText(), QString());
    QCOMPARE(w->rxTotal, shown);
    show(*w, "\x01");
    QCOMPARE(lines(*w), QStringList{"01 "});
}

void TestReceiveDisplay::chunksOfOneFrameAreShownTogether() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    for (const char* chunk : {"\x01", "\x02", "\x03"})
        w->ShowReceived(reinterpret_cast<const uint8_t*>(chunk), 1);
    QVERIFY(!w->Pane().IsEmpty());
    QTRY_COMPARE(w->mem->toPlainText(), QString("01 02 03 ")); // within a frame
    // Typing into the pane comes after what was received before.
    w->checkAsc->setChecked(true);
    w->ShowReceived(reinterpret_cast<const uint8_t*>("ab"), 2);
    w->mem->setFocus();
    w->mem->moveCursor(QTextCursor::End);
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
        << QStringList{QString::fromLatin1(words.left(90)), QString::fromLatin1(words.mid(90))};
    QTest::newRow("a word longer than a line is cut where it is")
        << true << false << QByteArrayList{QByteArray(200, 'x')} << QString(200, 'x')
        << QStringList{QString(96, 'x'), QString(96, 'x'), QString(8, 'x')};
    QTest::newRow("a blank at the very end of a full line")
        << true << false << QByteArrayList{QByteArray(95, 'a') + ' ' + "bc"}
        << QString(95, 'a') + " bc" << QStringList{QString(95, 'a') + ' ', "bc"};
    QTest::newRow("the next chunk continues the wrapped line")
        << true << false << QByteArrayList{QByteArray(60, 'a') + ' ', QByteArray(60, 'b')}
        << QString(60, 'a') + ' ' + QString(60, 'b')
        << QStringList{QString(60, 'a') + ' ', QString(60, 'b')};
    QTest::newRow("the data's line breaks stay")
        << true << false << QByteArrayList{"ab\r\n" + QByteArray(100, 'y') + "\ncd"}
        << "ab\n" + QString(100, 'y') + "\ncd" << QStringList{"ab", QString(96, 'y'), "yyyy", "cd"};
    QTest::newRow("the /R breaks stay")
        << true << true << QByteArrayList{"x/y"} << "x\n/y" << QStringList{"x", "/y"};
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
    QCOMPARE(lines(*w), displayLines); // the pane still wraps at its width
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w->mem, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->mem, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    if (copied.size() < 10)
        return;
    // A part of a line copied or dragged out is the text between its ends, wraps left out.
    QTextCursor part(w->mem->document());
    part.setPosition(2);
    part.setPosition(w->mem->document()->characterCount() - 3, QTextCursor::KeepAnchor);
    w->mem->setTextCursor(part);
    w->mem->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.mid(2, copied.size() - 4));
}

void TestReceiveDisplay::enterTypedIntoAWrappedLineIsALineBreak() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, QByteArray(100, 'z'));
    QTextCursor cursor(w->mem->document());
    cursor.setPosition(96 + 1 + 2); // two characters into the wrapped part
    w->mem->setTextCursor(cursor);
    QTest::keyClick(w->mem, Qt::Key_Return);
    w->mem->selectAll();
    w->mem->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(98, 'z') + '\n' + QString(2, 'z'));
}

QTEST_MAIN(TestReceiveDisplay)
#include "tst_receivedisplay.moc"
