// SPDX-License-Identifier: GPL-3.0-or-later
// The session record in the real window: raw and text logs, a log that cannot be written,
// arrival times, find, saving the pane, and the keys they keep.
#include "BoxRecorder.h"
#include "ComboText.h"
#include "FakeClock.h"
#include "FileAside.h"
#include "FindBar.h"
#include "LatestPass.h"
#include "LocaleCodec.h"
#include "LogFile.h"
#include "ModalBoxes.h"
#include "PaneSearch.h"
#include "SessionLog.h"
#include "TestFolder.h"
#include "UpperCaseLineEdit.h"
#include "WindowOnPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestSessionRecord : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QApplication::setApplicationName("Tarvex"); }
    void cleanup() { ModalBoxes::SetFileChooserForTesting({}); }
    void rawLogHoldsEveryByteAsItCame();
    void textLogHasThePanesLinesAndTheSession();
    void logThatCannotBeWrittenStopsWithOneBox_data();
    void logThatCannotBeWrittenStopsWithOneBox();
    void aFailedStartKeepsTheRunningLog();
    void aRawAndATextLogRunAtOnce();
    void closingWhileOnLogsTheLastFrameBeforeOff();
    void noFileChosenChangesNothing();
    void arrivalTimesLeadEachLine_data();
    void arrivalTimesLeadEachLine();
    void findInPane_data();
    void findInPane();
    void findBoxFromTheKeyboard();
    void findInALongPaneGoesOnAThread();
    void aMatchWhoseLinesLeftTheFullPaneSaysSo();
    void findGoesRoundALongLineOnce();
    void saveAsWritesWhatCopyGives();
    void savesStillWritingEndBeforeTheProgram();
    void repeatedLongPassesRunOneAtATime();
    void recordKeysOnlyWhenUsed();
    void logFaultsLoseNothingElse_data();
    void logFaultsLoseNothingElse();
    void fifoAsTheLogHoldsNothing();
    void fifoThatNobodyEmptiesHoldsNothing();
    void aWriterThatWaitsHoldsABoundedQueue();
    void fileMadeLateFailsAsAWrite();

  private:
    static void show(WindowUnderTest& w, const QByteArray& bytes, qint64 arrivalMs = -1) {
        w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             uint32_t(bytes.size()), arrivalMs);
    }
    // Starts a log into `path` as the Log menu does, the file chosen by the "user".
    static void startLog(WindowUnderTest& w, const QString& path) {
        ModalBoxes::SetFileChooserForTesting(
            [path](const QString&, const QString&) { return path; });
        w.menuStartLog->trigger();
    }
    static QByteArray fileText(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

void TestSessionRecord::rawLogHoldsEveryByteAsItCame() {
    TestWindow w;
    const QString path = w.folder.path() + "/session.bin";
    startLog(*w, path);
    QVERIFY(w->RawLogging());
    QVERIFY(w->labelLogging->isVisibleTo(w.window.get()));
    QVERIFY(w->menuStopLog->isEnabled());
    QVERIFY(w->menuStopLog->text().contains(path)); // says where the log goes
    QByteArray sent;
    for (int round = 0; round < 4; ++round) {
        QByteArray chunk;
        for (int i = 0; i < 256; ++i)
            chunk += char((i * 7 + round) & 0xFF);
        show(*w, chunk);
        sent += chunk;
        // Whatever the pane does meanwhile: the view switched, the pane cleared.
        if (round == 1)
            w->checkAsc->click();
        if (round == 2)
            w->btnClear->click();
    }
    w->menuStopLog->trigger();
    QVERIFY(!w->RawLogging());
    QVERIFY(!w->labelLogging->isVisibleTo(w.window.get()));
    QCOMPARE(fileText(path), sent);
}

void TestSessionRecord::textLogHasThePanesLinesAndTheSession() {
    WindowOnPort p(WindowOnPort::SwitchedOff);
    WindowUnderTest& w = *p;
    FakeClock clock(50000);
    const QString path = p.folder.path() + "/session.log";
    const qint64 t0 = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 1, 42)).toMSecsSinceEpoch();
    const QString stamp0 = SessionLog::Stamp(t0);
    QCOMPARE(stamp0, QString("2026-12-17 09:30:01.042"));
    w.btnClear->click();
    startLog(w, path);
    w.cmdCom->click(); // ON
    w.checkAsc->setChecked(true);
    show(w, "T=1\r", t0);
    clock.now += 30;
    show(w, "\nT=2\r\nT=", t0 + 30); // a line's time is that of its first byte
    clock.now += 30;
    show(w, "3\r\n", t0 + 60);
    w.edtCmd->setText("AT");
    w.checkSasc->setChecked(true);
    QTRY_VERIFY(w.Port().CanSend());
    w.btnSend->click();
    w.checkAsc->setChecked(false);
    clock.now += 500;
    show(w, "\x01\xFF", t0 + 600);
    w.cmdCom->click(); // OFF
    w.menuStopLog->trigger();
    const QStringList lines = QString::fromUtf8(fileText(path)).split('\n');
    const QString time = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}";
    QCOMPARE(lines.size(), 8);
    QVERIFY(
        QRegularExpression("^" + time + " ON Com1 \\S+ 9600 8 1 None$").match(lines[0]).hasMatch());
    QCOMPARE(lines[1], stamp0 + " RX T=1");
    QCOMPARE(lines[2], SessionLog::Stamp(t0 + 30) + " RX T=2");
    QCOMPARE(lines[3], SessionLog::Stamp(t0 + 30) + " RX T=3");
    QVERIFY(QRegularExpression("^" + time + " TX 41 54 \\| AT$").match(lines[4]).hasMatch());
    QCOMPARE(lines[5], SessionLog::Stamp(t0 + 600) + " RX 01 FF ");
    QVERIFY(QRegularExpression("^" + time + " OFF Com1$").match(lines[6]).hasMatch());
    QCOMPARE(lines[7], QString()); // LF ends every line
    // The pane shows the same lines.
    QCOMPARE(w.mem->toPlainText(), QString("T=1\nT=2\nT=3\n01 FF "));
}

void TestSessionRecord::logThatCannotBeWrittenStopsWithOneBox_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("disk full") << "full";
    QTest::newRow("the file's folder gone") << "folder gone";
}

void TestSessionRecord::logThatCannotBeWrittenStopsWithOneBox() {
    QFETCH(QString, kind);
    WindowOnPort p;
    WindowUnderTest& w = *p;
    QString path = "/dev/full"; // the kernel's own full disk: every write fails with ENOSPC
    QString reason = QString::fromLocal8Bit(strerror(ENOSPC));
    if (kind == "folder gone") {
        QVERIFY(QDir(p.folder.path()).mkdir("logs"));
        path = p.folder.path() + "/logs/session.log";
        reason = QString::fromLocal8Bit(strerror(ENOENT));
    }
    BoxRecorder boxes;
    startLog(w, path);
    QVERIFY(w.TextLogging());
    if (kind == "folder gone")
        QVERIFY(QDir(p.folder.path() + "/logs").removeRecursively());
    w.checkAsc->setChecked(true);
    show(w, "lost\r\n");
    w.Pane().Flush();
    QTRY_VERIFY_WITH_TIMEOUT(!w.TextLogging(), 5000);
    QTRY_COMPARE(boxes.boxes.size(), 1); // the box comes without holding the loop
    QCOMPARE(boxes.boxes[0].text,
             QString("Unable to write to %1: %2. Logging stopped.").arg(path, reason));
    QVERIFY(!w.menuStopLog->isEnabled());
    QVERIFY(!w.labelLogging->isVisibleTo(&w.window));
    // Nothing else changed: the port is ON and the pane still fed.
    QVERIFY(w.SwitchedOn() && w.Port().IsOpen());
    QVERIFY(p.pty.send("still here\r\n"));
    for (int i = 0; i < 100 && !w.mem->toPlainText().contains("still here"); ++i) {
        ReceivePass(w);
        w.Pane().Flush();
    }
    QVERIFY(w.mem->toPlainText().contains("still here"));
    QCOMPARE(boxes.boxes.size(), 1);
}

void TestSessionRecord::aRawAndATextLogRunAtOnce() {
    // A raw log and a text log at once, each of its own kind: a new one of a kind ends the
    // running one of it, and leaves the other; Stop logging ends both.
    WindowOnPort p;
    WindowUnderTest& w = *p;
    w.checkAsc->setChecked(true);
    const QString raw = p.folder.path() + "/a.bin", text = p.folder.path() + "/a.log";
    const QString newer = p.folder.path() + "/b.log";
    startLog(w, raw);
    startLog(w, text);
    QVERIFY(w.RawLogging() && w.TextLogging());
    QVERIFY(w.menuStopLog->text().contains(raw) && w.menuStopLog->text().contains(text));
    show(w, "one\r\n");
    startLog(w, newer); // a new text log: the first ends, the raw one goes on
    QVERIFY(w.RawLogging());
    QCOMPARE(w.LogPath(SessionLog::Kind::Text), newer);
    show(w, "two\r\n");
    w.menuStopLog->trigger();
    QVERIFY(!w.RawLogging() && !w.TextLogging());
    QVERIFY(!w.labelLogging->isVisibleTo(&w.window));
    QCOMPARE(fileText(raw), QByteArray("one\r\ntwo\r\n"));
    QVERIFY(fileText(text).contains(" RX one\n") && !fileText(text).contains("RX two"));
    QVERIFY(fileText(newer).contains(" RX two\n") && !fileText(newer).contains("RX one"));
}

void TestSessionRecord::aFailedStartKeepsTheRunningLog() {
    WindowOnPort p;
    WindowUnderTest& w = *p;
    const QString path = p.folder.path() + "/a.log";
    startLog(w, path);
    BoxRecorder boxes;
    startLog(w, p.folder.path() + "/no/such/folder/b.log");
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(w.TextLogging());
    QCOMPARE(w.LogPath(SessionLog::Kind::Text), path);
    // The failed folder is not the next dialog's.
    QString offered;
    const ModalBoxes::FileChooser chooser =
        ModalBoxes::SetFileChooserForTesting([&](const QString&, const QString& folder) {
            offered = folder;
            return QString(); // given up
        });
    w.menuStartLog->trigger();
    ModalBoxes::SetFileChooserForTesting(chooser);
    QCOMPARE(offered, p.folder.path());
    // Closing while ON ends the log with the port's OFF.
    p.destroy();
    const QStringList lines = QString::fromUtf8(fileText(path)).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines.first().endsWith(" ON Com1", Qt::CaseSensitive) ||
            lines.first().contains(" ON Com1 "));
    QVERIFY(lines.last().endsWith(" OFF Com1"));
}

void TestSessionRecord::closingWhileOnLogsTheLastFrameBeforeOff() {
    LocaleCodec::SetCharsetForTesting("UTF-8");
    WindowOnPort p;
    WindowUnderTest& w = *p;
    w.checkAsc->setChecked(true);
    const QString path = p.folder.path() + "/close.log";
    startLog(w, path);
    // The start of a character, held until its frame ends: the window closes first.
    show(w, "last \xE4");
    p.destroy();
    LocaleCodec::SetCharsetForTesting({});
    const QStringList lines = QString::fromUtf8(fileText(path)).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 3);
    QVERIFY2(lines[lines.size() - 2].endsWith(QStringLiteral(" RX last \uFFFD")),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.last().endsWith(" OFF Com1"));
}

void TestSessionRecord::noFileChosenChangesNothing() {
    TestWindow w;
    ModalBoxes::SetFileChooserForTesting([](const QString&, const QString&) { return QString(); });
    w->menuStartLog->trigger();
    QVERIFY(!w->TextLogging());
    QVERIFY(!w->menuStopLog->isEnabled());
    // A file that cannot be made is said at once.
    BoxRecorder boxes;
    startLog(*w, w.folder.path() + "/no/such/folder/x.log");
    QVERIFY(!w->TextLogging());
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(boxes.boxes[0].text.startsWith("Unable to write to "));
}

void TestSessionRecord::arrivalTimesLeadEachLine_data() {
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<bool>("lineBreakMode");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("lines"); // "@" stands for the time of the chunk's line
    QTest::newRow("hex") << false << false << QByteArrayList{"\x01\x02", "+500", "\x03"}
                         << QStringList{"@0 01 02 ", "@500 03 "};
    QTest::newRow("text") << true << false << QByteArrayList{"ab\r\ncd", "+50", "ef\r\n"}
                          << QStringList{"@0 ab", "@0 cdef", ""};
    QTest::newRow("/R") << true << true << QByteArrayList{"x/y", "+50", "/z"}
                        << QStringList{"@0 x", "@0 /y", "@50 /z"};
}

void TestSessionRecord::arrivalTimesLeadEachLine() {
    QFETCH(bool, textMode);
    QFETCH(bool, lineBreakMode);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, lines);
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(textMode);
    w->checkN->setChecked(lineBreakMode);
    w->menuArrivalTimes->trigger();
    QVERIFY(w->Pane().ShowsArrivalTimes());
    const qint64 t0 = QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59, 900)).toMSecsSinceEpoch();
    qint64 elapsed = 0;
    for (const QByteArray& chunk : chunks) {
        if (chunk.startsWith('+')) {
            elapsed += chunk.mid(1).toLongLong();
            clock.now += uint64_t(chunk.mid(1).toLongLong());
        } else {
            show(*w, chunk, t0 + elapsed);
        }
    }
    w->Pane().Flush();
    QStringList expected;
    for (QString line : lines) {
        const QRegularExpressionMatch at = QRegularExpression("^@(\\d+) ").match(line);
        if (at.hasMatch())
            line.replace(0, at.capturedLength() - 1,
                         QDateTime::fromMSecsSinceEpoch(t0 + at.captured(1).toLongLong())
                             .toString("HH:mm:ss.zzz"));
        expected << line;
    }
    QCOMPARE(w->mem->toPlainText().split('\n'), expected);
    // What is copied is what is shown.
    w->mem->selectAll();
    w->mem->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join('\n'));
}

void TestSessionRecord::findInPane_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("found"); // the selected text; empty: not found
    QTest::addColumn<int>("start");
    // The pane: "alpha Beta" / 100 'x' with "NEEDLE" across the wrap at 96 / "beta".
    QTest::newRow("next") << 0 << false << false << "beta"
                          << "Beta" << 6;
    QTest::newRow("match case") << 0 << false << true << "beta"
                                << "beta" << -1;
    QTest::newRow("across the pane's own wrap") << 0 << false << true << "NEEDLE"
                                                << "NEEDLE" << -2;
    QTest::newRow("round the end") << 1000 << false << false << "alpha"
                                   << "alpha" << 0;
    QTest::newRow("previous") << 1000 << true << false << "BETA"
                              << "beta" << -1;
    QTest::newRow("not in the pane") << 0 << false << false << "gamma"
                                     << "" << 0;
    QTest::newRow("never across a line break") << 0 << false << false << "Betax"
                                               << "" << 0;
}

void TestSessionRecord::findInPane() {
    QFETCH(int, from);
    QFETCH(bool, backward);
    QFETCH(bool, matchCase);
    QFETCH(QString, needle);
    QFETCH(QString, found);
    QFETCH(int, start);
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, "alpha Beta\r\n" + QByteArray(93, 'x') + "NEEDLE" + QByteArray(1, 'x') + "\r\nbeta");
    w->Pane().Flush();
    const LineStore& rows = w->mem->Store();
    QCOMPARE(rows.Count(), 4); // the second line wraps
    const PaneMatch match =
        FindInPane(rows, needle, std::min<qsizetype>(from, rows.Length() - 1), backward,
                   matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (found.isEmpty()) {
        QVERIFY(!match.Found());
        return;
    }
    QVERIFY(match.Found());
    QCOMPARE(w->mem->TextBetween(match.start, match.end), found);
    if (start == -1)
        QCOMPARE(match.start, rows.OffsetOf(rows.End() - 1));
    else if (start == -2)
        QCOMPARE(match.start, rows.OffsetOf(rows.First() + 1) + 93);
    else
        QCOMPARE(match.start, qsizetype(start));
}

void TestSessionRecord::findGoesRoundALongLineOnce() {
    // A hex stream without a pause is one data line of thousands of display lines: a search
    // that finds nothing goes round it once, in time that grows with its length, not with its
    // square (4,000 display lines took 18 s that way; well under a second once).
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    const QByteArray stream(4000 * 32, '\x5A');
    show(*w, stream);
    w->Pane().Flush();
    const LineStore& rows = w->mem->Store();
    QVERIFY(rows.Count() >= 4000);
    QElapsedTimer took;
    took.start();
    for (const bool backward : {false, true}) {
        QVERIFY(!FindInPane(rows, "5B", rows.Length() / 2, backward, Qt::CaseInsensitive).Found());
        // What is there is still found, before and after where the search began.
        QVERIFY(
            FindInPane(rows, "5A 5A", rows.Length() / 2, backward, Qt::CaseInsensitive).Found());
    }
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
}

void TestSessionRecord::findBoxFromTheKeyboard() {
    TestWindow w;
    FakeClock clock(50000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, "one two\r\nTWO three\r\n");
    w->Pane().Flush();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w->mem->setFocus();
    QTest::keyClick(w->mem, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->findBar->isVisible());
    QVERIFY(w->findBar->text->hasFocus());
    QTest::keyClicks(w->findBar->text, "two");
    QTest::keyClick(w->findBar->text, Qt::Key_Return);
    QCOMPARE(w->mem->SelectedText(), QString("two"));
    QTest::keyClick(w->findBar->text, Qt::Key_F3);
    QCOMPARE(w->mem->SelectedText(), QString("TWO"));
    QTest::keyClick(w->findBar->text, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->mem->SelectedText(), QString("two"));
    w->findBar->matchCase->setChecked(true);
    w->findBar->text->setText("Three");
    QTest::keyClick(w->findBar->text, Qt::Key_Return);
    QVERIFY(!w->findBar->status->text().isEmpty());   // "not found", said plainly
    QCOMPARE(w->mem->SelectedText(), QString("two")); // the selection stays
    QTest::keyClick(w->findBar->text, Qt::Key_Escape);
    QVERIFY(!w->findBar->isVisible());
    QVERIFY(w->mem->hasFocus());
    // Esc in the pane closes it too; with the box closed, Esc in the pane does nothing.
    QTest::keyClick(w->mem, Qt::Key_F, Qt::ControlModifier);
    w->mem->setFocus();
    QTest::keyClick(w->mem, Qt::Key_Escape);
    QVERIFY(!w->findBar->isVisible());
    // The pane's text is as it was.
    QCOMPARE(w->mem->toPlainText(), QString("one two\nTWO three\n"));

    // A match far up stays in view, selected, while lines keep coming.
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += "line " + QByteArray::number(i) + "\r\n";
    show(*w, many);
    w->Pane().Flush();
    QScrollBar* bar = w->mem->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(w->mem, Qt::Key_F, Qt::ControlModifier);
    w->findBar->text->setText("line 20\u2029");
    w->findBar->text->setText("line 20");
    QTest::keyClick(w->findBar->text, Qt::Key_Return);
    QCOMPARE(w->mem->SelectedText(), QString("line 20"));
    // The match stands above the find box, not under it.
    const QRect match = w->mem->CaretRect(w->mem->SelectionEnd());
    QVERIFY(w->mem->viewport()->mapToGlobal(match.bottomLeft()).y() <
            w->findBar->mapToGlobal(QPoint(0, 0)).y());
    const int matchView = bar->value();
    QVERIFY(matchView < bar->maximum());
    show(*w, "more\r\n");
    w->Pane().Flush();
    QCOMPARE(bar->value(), matchView);
    QCOMPARE(w->mem->SelectedText(), QString("line 20"));
    // A window made smaller keeps the match in view: a match at the bottom of a tall pane.
    auto matchInView = [&] {
        return w->mem->viewport()->rect().contains(w->mem->CaretRect(w->mem->SelectionEnd()));
    };
    const QSize size = w->size();
    const int paneHeight = w->mem->height();
    w->resize(size.width(), size.height() + 300);
    QTRY_VERIFY(w->mem->height() > paneHeight);
    bar->setValue(20 - w->mem->RowsInView() + 1); // "line 20" the last row in view
    w->mem->Select(w->mem->SelectionStart(), w->mem->SelectionEnd());
    QVERIFY(matchInView());
    w->resize(size);
    QTRY_COMPARE(w->mem->height(), paneHeight);
    QVERIFY(matchInView());
    const int heldView = bar->value();

    // Closed, the box leaves the view where the match took it: further up, it stays there.
    QTest::keyClick(w->findBar->text, Qt::Key_Escape);
    show(*w, "more\r\n");
    w->Pane().Flush();
    QCOMPARE(bar->value(), heldView);

    // Ctrl+End follows the end again. A match in the newest line, already in view, stays in
    // view above the box while more lines come than the pane shows; closing the box, the pane
    // follows the end again.
    QTest::keyClick(w->mem, Qt::Key_End, Qt::ControlModifier);
    show(*w, "the marker\r\n");
    w->Pane().Flush();
    QCOMPARE(bar->value(), bar->maximum());
    auto aboveTheBox = [&] {
        const QRect shown = w->mem->CaretRect(w->mem->SelectionEnd());
        return w->mem->viewport()->rect().contains(shown) &&
               w->mem->viewport()->mapToGlobal(shown.bottomLeft()).y() <
                   w->findBar->mapToGlobal(QPoint(0, 0)).y();
    };
    QTest::keyClick(w->mem, Qt::Key_F, Qt::ControlModifier);
    w->findBar->text->setText("marker");
    QTest::keyClick(w->findBar->text, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->mem->SelectedText(), QString("marker"));
    QVERIFY(aboveTheBox());
    const int markerView = bar->value();
    show(*w, many);
    w->Pane().Flush();
    QCOMPARE(bar->value(), markerView);
    QVERIFY(aboveTheBox());
    QCOMPARE(w->mem->SelectedText(), QString("marker"));
    QTest::keyClick(w->findBar->text, Qt::Key_Escape);
    show(*w, "after\r\n");
    w->Pane().Flush();
    QCOMPARE(bar->value(), bar->maximum());

    // Held at the very end with nothing come since, Ctrl+End still means: follow.
    QTest::keyClick(w->mem, Qt::Key_F, Qt::ControlModifier);
    w->findBar->text->setText("after");
    QTest::keyClick(w->findBar->text, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->mem->SelectedText(), QString("after"));
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(w->mem, Qt::Key_End, Qt::ControlModifier);
    show(*w, many);
    w->Pane().Flush();
    QCOMPARE(bar->value(), bar->maximum());
    // The pane's rows make room for the box only while it is open.
    const int openHeight = w->mem->viewport()->height();
    QTest::keyClick(w->findBar->text, Qt::Key_Escape);
    QVERIFY(w->mem->viewport()->height() > openHeight);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestSessionRecord::saveAsWritesWhatCopyGives() {
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    show(*w, QByteArray(150, 'w') + "\r\nend");
    w->Pane().Flush();
    w->mem->selectAll();
    w->mem->copy();
    const QString path = w.folder.path() + "/pane.txt";
    ModalBoxes::SetFileChooserForTesting([path](const QString&, const QString&) { return path; });
    w->menuSavePane->trigger();
    QCOMPARE(QString::fromUtf8(fileText(path)), QGuiApplication::clipboard()->text());
    QCOMPARE(fileText(path), QByteArray(150, 'w') + "\nend"); // no line break where it wrapped
}

void TestSessionRecord::recordKeysOnlyWhenUsed() {
    const QByteArray old = "[SYSTEM]\nLanguage=1\n";
    {
        TestWindow w(old);
        QVERIFY(!w->menuArrivalTimes->isChecked());
        w.destroy();
        QVERIFY(!w.configText().contains("RECORD")); // nothing used: the file is as before
    }
    TestWindow w(old);
    w->menuArrivalTimes->trigger();
    const QString logs = w.folder.path() + "/logs";
    QVERIFY(QDir().mkpath(logs));
    startLog(*w, logs + "/a.log");
    w.destroy(); // closing stops the log
    QVERIFY(w.configText().contains("[RECORD]\nLogFolder=" + logs.toUtf8() + "\nArrivalTimes=1\n"));
    QVERIFY(QFileInfo::exists(logs + "/a.log"));
    w.start();
    QVERIFY(w->menuArrivalTimes->isChecked());
    QVERIFY(w->Pane().ShowsArrivalTimes());
    QString askedIn;
    ModalBoxes::SetFileChooserForTesting([&](const QString&, const QString& folder) {
        askedIn = folder;
        return QString();
    });
    w->menuStartLog->trigger();
    QCOMPARE(askedIn, logs); // the dialog opens where the last log went
}

void TestSessionRecord::logFaultsLoseNothingElse_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("a character cut by the once-a-second hand-over") << "cut";
    QTest::newRow("a new log on the same file") << "same file";
    QTest::newRow("a reopen that fails") << "reopen";
    QTest::newRow("a device that goes away") << "gone";
    QTest::newRow("control bytes") << "control";
}

void TestSessionRecord::logFaultsLoseNothingElse() {
    QFETCH(QString, fault);
    LocaleCodec::SetCharsetForTesting("UTF-8");
    WindowOnPort p;
    WindowUnderTest& w = *p;
    BoxRecorder boxes;
    w.btnClear->click();
    w.checkAsc->setChecked(true);
    const QString path = p.folder.path() + "/day.log";
    startLog(w, path);
    if (fault == "cut") {
        show(w, "A\xE4\xB8"); // the start of 中: a mark until its frame ends
        w.Pane().Flush();
        w.LogTick(); // the hand-over comes between the mark and the rest
        show(w, "\xAD"
                "B\r\n");
    } else if (fault == "same file") {
        show(w, "OLD-BYTES");
        w.Pane().Flush();
        startLog(w, path);
        show(w, "NEW\r\n");
    } else if (fault == "gone") {
        show(w, "before\r\n");
        p.pty.closeMaster();
        for (int pass = 0; pass < 3; ++pass)
            ReceivePass(w); // each meets the fault again, and shows its box
        w.cmdCom->click();  // OFF
    } else if (fault == "control") {
        show(w, QByteArray("a\x1B[31mred\x00\tz\x7F\r\n", 15));
    } else {
        show(w, "before\r\n");
        // The board's entry now names a device that is not there.
        QVERIFY(QFile::remove(p.folder.ports() + "/COM1"));
        QFile entry(p.folder.ports() + "/COM1");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("/dev/tarvex-no-such-device\n");
        entry.close();
        SetComboText(w.cboRate, "19200");
        emit w.cboRate->activated(w.cboRate->currentIndex());
        QVERIFY(!w.SwitchedOn());
    }
    w.Pane().Flush();
    w.menuStopLog->trigger();
    LocaleCodec::SetCharsetForTesting({});
    const QStringList lines = QString::fromUtf8(fileText(path)).split('\n', Qt::SkipEmptyParts);
    const QString all = lines.join('\n');
    if (fault == "cut") {
        QVERIFY2(lines.last().endsWith(QStringLiteral(" RX A\u4E2DB")), qPrintable(all));
        QCOMPARE(w.mem->toPlainText(), QStringLiteral("A\u4E2DB\n"));
    } else if (fault == "same file") {
        QVERIFY2(!all.contains("OLD"), qPrintable(all));
        QVERIFY2(lines.last().endsWith(" RX NEW"), qPrintable(all));
    } else if (fault == "gone") {
        const QString lost = QString::fromLocal8Bit(strerror(EIO));
        QCOMPARE(all.count(" ERROR Com1 "), 1); // once, however often a pass meets it
        QVERIFY2(lines[lines.size() - 3].endsWith(" RX before"), qPrintable(all));
        QVERIFY2(lines[lines.size() - 2].endsWith(" ERROR Com1 " + lost), qPrintable(all));
        QVERIFY2(lines.last().endsWith(" OFF Com1"), qPrintable(all));
        QVERIFY(boxes.boxes.size() >= 2); // the box itself comes back as before
    } else if (fault == "control") {
        // The pane shows NUL as a blank (as it always did); what it shows of the rest is
        // escaped, the tab left as it is.
        QVERIFY2(lines.last().endsWith(" RX a\\x1B[31mred \tz\\x7F"), qPrintable(all));
    } else {
        QVERIFY2(lines.last().endsWith(" OFF Com1"), qPrintable(all));
        QVERIFY2(lines[lines.size() - 2].endsWith(" ERROR Com1 " +
                                                  QString::fromLocal8Bit(strerror(ENOENT))),
                 qPrintable(all));
        QVERIFY2(lines[lines.size() - 3].endsWith(" RX before"), qPrintable(all));
        QCOMPARE(boxes.boxes.size(), 1); // the failed open's own box
    }
}

void TestSessionRecord::savesStillWritingEndBeforeTheProgram() {
    // Two saves whose window stopped waiting (a slow disk): the program's end waits for both,
    // and has the failure of the one that failed, told to it rather than to a loop that ended.
    TestFolder folder;
    std::atomic<bool> release{false};
    std::atomic<int> toldLate{0};
    const auto slowText = [&] {
        while (!release)
            QThread::msleep(5);
        return QByteArray("the pane's text\n");
    };
    const auto late = [&](const QString&) { ++toldLate; };
    const QString good = folder.path() + "/saved.txt";
    const QString bad = folder.path() + "/no/such/folder/saved.txt";
    QCOMPARE(SaveFileAside(good, slowText, std::chrono::milliseconds(0), late), std::nullopt);
    QCOMPARE(SaveFileAside(bad, slowText, std::chrono::milliseconds(0), late), std::nullopt);
    std::thread disk([&] {
        QThread::msleep(300);
        release = true;
    });
    const std::vector<std::pair<QString, QString>> failed = FinishFilesAside();
    disk.join();
    QFile saved(good);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("the pane's text\n"));
    QCOMPARE(failed.size(), size_t(1));
    QCOMPARE(failed[0].first, bad);
    QVERIFY(!failed[0].second.isEmpty());
    QCOMPARE(toldLate.load(), 0);
    QVERIFY(FinishFilesAside().empty()); // nothing is left, and nothing waits
}

void TestSessionRecord::repeatedLongPassesRunOneAtATime() {
    // F3 or Ctrl+C held down over a long pane: five passes asked for while the first runs
    // cost that one and the newest, in that order; the others never start.
    LatestPass passes;
    std::atomic<bool> release{false};
    std::atomic<int> running{0}, most{0};
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        passes.Start([&, i]() -> std::function<void()> {
            most = std::max(most.load(), ++running);
            while (i == 0 && !release)
                QThread::msleep(5);
            --running;
            return [&, i] { shown << QString::number(i); };
        });
    }
    QVERIFY(passes.Running());
    release = true;
    QTRY_VERIFY(!passes.Running());
    QCOMPARE(shown, (QStringList{"0", "4"}));
    QCOMPARE(most.load(), 1);
}

void TestSessionRecord::fifoAsTheLogHoldsNothing() {
    // A FIFO as the log: nobody reading it is said at once, not waited for; a reader that
    // goes away ends the log with a box, and the program goes on.
    WindowOnPort p;
    WindowUnderTest& w = *p;
    const QString path = p.folder.path() + "/pipe.log";
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // Should the window wait in open() after all, this reader ends the wait, and the test
    // fails instead of hanging.
    std::thread rescue([&] {
        QThread::msleep(3000);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    {
        BoxRecorder boxes;
        startLog(w, path);
        QVERIFY(!w.TextLogging());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QString("Unable to write to %1: %2")
                                          .arg(path, QString::fromLocal8Bit(strerror(ENXIO))));
    }
    rescue.join();
    // With a reader the log starts; the reader goes away and the next write fails.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    BoxRecorder boxes;
    startLog(w, path);
    QVERIFY(w.TextLogging());
    w.checkAsc->setChecked(true);
    show(w, "to the pipe\r\n");
    w.Pane().Flush();
    w.LogTick();
    ::close(reader);
    show(w, "after the reader\r\n");
    w.Pane().Flush();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            w.LogTick();
            return !w.TextLogging();
        }(),
        5000);
    QTRY_COMPARE(boxes.boxes.size(), 1);
    // The next write finds nobody (ENXIO), or the reader left during it (EPIPE).
    const QString said = boxes.boxes[0].text;
    QVERIFY2(said == QString("Unable to write to %1: %2. Logging stopped.")
                         .arg(path, QString::fromLocal8Bit(strerror(ENXIO))) ||
                 said == QString("Unable to write to %1: %2. Logging stopped.")
                             .arg(path, QString::fromLocal8Bit(strerror(EPIPE))),
             qPrintable(said));
    QVERIFY(w.Port().IsOpen());
}

void TestSessionRecord::fifoThatNobodyEmptiesHoldsNothing() {
    // A raw log into a FIFO whose reader never reads: the writer waits in its write, and the
    // window stops the log all the same; the write's failure comes later, as a box.
    WindowOnPort p;
    WindowUnderTest& w = *p;
    const QString path = p.folder.path() + "/pipe.bin";
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    BoxRecorder boxes;
    startLog(w, path);
    QVERIFY(w.RawLogging());
    show(w, QByteArray(256 * 1024, 'x')); // more than the pipe holds
    w.LogTick();
    std::atomic<bool> rescued{false}, stopped{false};
    std::thread rescue([&] {
        // Should the window wait for the writer after all, the reader goes after 5 s: the
        // write fails and the test ends instead of hanging.
        for (int i = 0; i < 500 && !stopped; ++i)
            QThread::msleep(10);
        if (!stopped) {
            rescued = true;
            ::close(reader);
        }
    });
    QThread::msleep(100); // the writer is in its write by now, or soon
    w.menuStopLog->trigger();
    stopped = true;
    rescue.join();
    QVERIFY(!rescued);
    QVERIFY(!w.RawLogging());
    ::close(reader); // now the writer's write fails
    QTRY_COMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString("Unable to write to %1: %2. Logging stopped.")
                                      .arg(path, QString::fromLocal8Bit(strerror(EPIPE))));
    QVERIFY(w.Port().IsOpen());
}

void TestSessionRecord::aWriterThatWaitsHoldsABoundedQueue() {
    // A FIFO whose reader never reads: the writer waits in its write, and what the window
    // hands over meanwhile is kept up to the bound, then counted, whole appends at a time.
    TestFolder folder;
    const QString path = folder.path() + "/pipe.log";
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    constexpr qsizetype kLimit = 1 << 20;
    constexpr qsizetype kPiece = 100 * 1024;
    LogFile log(path, kLimit);
    QString reason;
    QVERIFY(log.Start(reason));
    for (int i = 0; i < 50; ++i) {
        log.Append(QByteArray(kPiece, 'x'));
        log.Kick();
        QThread::msleep(2);
    }
    // At most the bound waits, and one piece may be in the writer's hands: the rest is counted.
    const uint64_t dropped = log.Dropped();
    QVERIFY2(dropped >= uint64_t(50 * kPiece - kLimit - 2 * kPiece),
             qPrintable(QString::number(dropped)));
    QCOMPARE(dropped % kPiece, uint64_t(0));
    ::close(reader); // the write fails now, and the writer ends
    QVERIFY(log.Stop());
    QVERIFY(!log.Failure().isEmpty());
}

void TestSessionRecord::fileMadeLateFailsAsAWrite() {
    // The writer makes the file; the window waits for that only so long (a network folder
    // may hang). Whether the answer came within the bound or after it, a file that cannot be
    // made is said once, and nothing handed over meanwhile is kept.
    TestFolder folder;
    const QString path = folder.path() + "/no such folder/session.log";
    const QString missing = QString::fromLocal8Bit(strerror(ENOENT));
    LogFile log(path);
    QString reason;
    const bool started = log.Start(reason, std::chrono::milliseconds(0));
    if (started) {
        log.Append("meanwhile");
        QTRY_COMPARE(log.Failure(), missing);
        QVERIFY(log.Stop());
    } else {
        QCOMPARE(reason, missing);
    }
    QVERIFY(!QFile::exists(path));
}

void TestSessionRecord::findInALongPaneGoesOnAThread() {
    // Past a million characters the search runs beside the window; what it finds is selected
    // once it is done, and lines that came meanwhile change nothing of it.
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    QByteArray many;
    for (int i = 0; i < 15000; ++i)
        many += "line " + QByteArray::number(i) + "\r\n" + QByteArray(80, 'x') + "\r\n";
    show(*w, many);
    w->Pane().Flush();
    QVERIFY(w->mem->Store().Chars() > FindBar::kSearchedAtOnce);
    w->menuFind->trigger();
    w->findBar->text->setText("line 20");
    QTest::keyClick(w->findBar->text, Qt::Key_Return); // round the end, from the top
    show(*w, "line 20 again\r\n");
    QTRY_COMPARE(w->mem->SelectedText(), QString("line 20"));
    const LineStore& rows = w->mem->Store();
    QCOMPARE(rows.PlaceOf(w->mem->SelectionStart()).line - rows.First(), 40);
    w->findBar->text->setText("no such text");
    QTest::keyClick(w->findBar->text, Qt::Key_Return);
    QTRY_VERIFY(!w->findBar->status->text().isEmpty() &&
                !w->findBar->status->text().startsWith(QString::fromUtf8("正在")));
    QCOMPARE(w->findBar->status->text(), QString::fromUtf8("未找到"));
    QCOMPARE(w->mem->SelectedText(), QString("line 20")); // the selection stays
}

void TestSessionRecord::aMatchWhoseLinesLeftTheFullPaneSaysSo() {
    // A search beside the window finds the pane's oldest line; before it is done, enough lines
    // come for that line to leave the full pane. Nothing is selected, the box says why, and the
    // view goes on following the end.
    TestWindow w;
    FakeClock clock(50000);
    w->btnClear->click();
    w->checkAsc->setChecked(true);
    QByteArray many = "first line\r\n";
    for (int i = 0; i < 15000; ++i)
        many += QByteArray(80, 'x') + "\r\n";
    show(*w, many);
    w->Pane().Flush();
    QVERIFY(w->mem->Store().Chars() > FindBar::kSearchedAtOnce);
    w->menuFind->trigger();
    w->findBar->text->setText("first line");
    QTest::keyClick(w->findBar->text, Qt::Key_Return);
    QCOMPARE(w->findBar->status->text(), QString::fromUtf8("正在查找…"));
    show(*w, QByteArray(LineStore::Limits{}.lines + LineStore::Limits{}.blockLines, '\n') + "end");
    w->Pane().Flush();
    QVERIFY(!w->mem->Store().Line(w->mem->Store().First()).startsWith(u"first line"));
    QTRY_COMPARE(w->findBar->status->text(), QString::fromUtf8("已移出窗格"));
    QVERIFY(!w->mem->HasSelection());
    show(*w, "\nmore");
    w->Pane().Flush();
    QScrollBar* bar = w->mem->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(TestSessionRecord)
#include "tst_sessionrecord.moc"
