// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal view with no window: a board's bytes into a pane's screen and scroll-back, the
// screen's size following the pane, and the bytes that keys and pastes send.
#include "LineStore.h"
#include "LocaleCodec.h"
#include "ReceiveMemo.h"
#include "TerminalPane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {
struct Board {
    QByteArray got; // what the terminal sent
};

// The pane's lines, oldest first.
QStringList linesOf(const ReceiveMemo& memo) {
    QStringList lines;
    const LineStore& store = memo.Store();
    for (qsizetype n = store.First(); n < store.End(); ++n)
        lines << store.Line(n).toString();
    return lines;
}

struct Terminal {
    ReceiveMemo memo;
    Board board;
    TerminalPane pane;
    explicit Terminal(QSize size = {400, 200})
        : pane(&memo, [this](QByteArrayView bytes) { board.got.append(bytes); }) {
        memo.resize(size);
        memo.show();
        QCoreApplication::processEvents(); // the resize reaches the screen
    }
    void feed(const QByteArray& bytes) {
        pane.Feed(bytes);
        pane.ShowFrame();
    }
};
} // namespace

class TestTerminalPane : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { LocaleCodec::SetCharsetForTesting("UTF-8"); }
    void screenSizeFollowsThePane();
    void rowsThatScrollOffStayAboveTheScreen();
    void keysGoToTheBoardNotIntoThePane_data();
    void keysGoToTheBoardNotIntoThePane();
    void aPasteGoesAsTypedWithCarriageReturns();
    void anotherCharsetIsDecodedAcrossReads();
};

void TestTerminalPane::screenSizeFollowsThePane() {
    Terminal t;
    const int rows = t.memo.RowsInView();
    const int columns = t.memo.ColumnsInView();
    QCOMPARE(t.pane.Screen().Rows(), rows);
    QCOMPARE(t.pane.Screen().Columns(), columns);
    t.feed(QByteArray(columns + 3, 'x')); // the board's line wraps at the screen's width
    QCOMPARE(t.memo.Store().Line(t.pane.ScreenFirstLine()).size(), columns);
    t.memo.resize(600, 300);
    QTRY_COMPARE(t.pane.Screen().Columns(), t.memo.ColumnsInView());
    QVERIFY(t.pane.Screen().Columns() > columns);
    QVERIFY(t.pane.Screen().Rows() > rows);
    // The pane holds the screen's rows, no more: the screen is what the end of the view shows.
    QCOMPARE(t.memo.Store().End() - t.pane.ScreenFirstLine(), qsizetype(t.pane.Screen().Rows()));
}

void TestTerminalPane::rowsThatScrollOffStayAboveTheScreen() {
    Terminal t;
    const int rows = t.pane.Screen().Rows();
    QByteArray lines;
    for (int i = 0; i < rows + 10; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    t.feed(lines);
    QStringList expected;
    for (int i = 0; i < rows + 10; ++i)
        expected << QStringLiteral("line %1").arg(i);
    expected << QString(); // the cursor's empty row at the bottom
    QCOMPARE(linesOf(t.memo), expected);
    QCOMPARE(t.pane.ScreenFirstLine(), qsizetype(11));
    // The view follows the end: the screen is in view.
    QCOMPARE(t.memo.verticalScrollBar()->value(), t.memo.verticalScrollBar()->maximum());
    // A full-screen program draws over the screen; the scroll-back stays, and comes back.
    t.feed("\x1b[?1049h\x1b[2J\x1b[Hmenu");
    QCOMPARE(t.memo.Store().Line(t.pane.ScreenFirstLine()).toString(), QString("menu"));
    QCOMPARE(t.memo.Store().Line(0).toString(), QString("line 0"));
    t.feed("\x1b[?1049l");
    QCOMPARE(linesOf(t.memo), expected);
    // Clear: screen and scroll-back go.
    t.pane.Clear();
    t.feed("again");
    QCOMPARE(t.memo.Store().Line(t.pane.ScreenFirstLine()).toString(), QString("again"));
    QCOMPARE(t.memo.Store().Count(), qsizetype(rows));
}

void TestTerminalPane::keysGoToTheBoardNotIntoThePane_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("a letter") << int(Qt::Key_A) << 0 << "a" << QByteArray("a");
    QTest::newRow("Return as CR") << int(Qt::Key_Return) << 0 << "\r" << QByteArray("\r");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << QByteArray("\x7f");
    QTest::newRow("Tab, not the next control") << int(Qt::Key_Tab) << 0 << "\t" << QByteArray("\t");
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << "" << QByteArray("\x1b[A");
    QTest::newRow("F2") << int(Qt::Key_F2) << 0 << "" << QByteArray("\x1bOQ");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03"
                            << QByteArray("\x03");
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << ""
                            << QByteArray("\x04");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << QByteArray("\x1b");
    QTest::newRow("Shift+Backspace is still DEL")
        << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << "" << QByteArray("\x7f");
    QTest::newRow("Ctrl+Backspace is BS")
        << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << "" << QByteArray("\x08");
    QTest::newRow("Ctrl+^, typed with Shift")
        << int(Qt::Key_AsciiCircum) << int(Qt::ControlModifier | Qt::ShiftModifier) << ""
        << QByteArray("\x1e");
    QTest::newRow("Ctrl+_, typed with Shift")
        << int(Qt::Key_Underscore) << int(Qt::ControlModifier | Qt::ShiftModifier) << ""
        << QByteArray("\x1f");
    QTest::newRow("Ctrl+Shift+Left, as xterm sends it")
        << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier) << ""
        << QByteArray("\x1b[1;6D");
    QTest::newRow("Shift+Page Up scrolls, sends nothing")
        << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << "" << QByteArray();
}

void TestTerminalPane::keysGoToTheBoardNotIntoThePane() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    Terminal t;
    t.feed("$ ");
    const QStringList before = linesOf(t.memo);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(&t.memo, &press);
    QCOMPARE(t.board.got, sent);
    t.pane.ShowFrame();
    QCOMPARE(linesOf(t.memo), before); // nothing typed shows by itself: the board echoes it
    // Nor does the pane's menu edit it: what shows is the board's, to copy.
    t.memo.selectAll();
    QMenu* menu = t.memo.CreateContextMenu(&t.memo);
    for (QAction* item : menu->actions()) {
        if (item->text() == QStringLiteral("Cu&t") || item->text() == QStringLiteral("Delete"))
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        if (item->text() == QStringLiteral("&Copy"))
            QVERIFY(item->isEnabled());
    }
    delete menu;
}

void TestTerminalPane::aPasteGoesAsTypedWithCarriageReturns() {
    Terminal t;
    QGuiApplication::clipboard()->setText("ls -l\nexit\r\n");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16");
    QApplication::sendEvent(&t.memo, &press);
    QTRY_COMPARE(t.board.got, QByteArray("ls -l\rexit\r"));
    // Bracketed where the board's shell asked for it.
    t.board.got.clear();
    t.feed("\x1b[?2004h");
    QApplication::sendEvent(&t.memo, &press);
    QTRY_COMPARE(t.board.got, QByteArray("\x1b[200~ls -l\rexit\r\x1b[201~"));
}

void TestTerminalPane::anotherCharsetIsDecodedAcrossReads() {
    LocaleCodec::SetCharsetForTesting("GB18030");
    Terminal t;
    // "中文" in GB18030, cut inside its first character, with a colour sequence cut too.
    t.pane.Feed(QByteArray("\x1b[3"));
    t.pane.Feed(QByteArray("1m\xd6"));
    t.pane.Feed(QByteArray("\xd0\xce\xc4!"));
    t.pane.ShowFrame();
    QCOMPARE(t.memo.Store().Line(t.pane.ScreenFirstLine()).toString(), QString("中文!"));
    // A key's character goes to the board in that charset.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(&t.memo, &typed);
    QCOMPARE(t.board.got, QByteArray("\xd6\xd0"));
    LocaleCodec::SetCharsetForTesting("UTF-8");
}

QTEST_MAIN(TestTerminalPane)
#include "tst_terminalpane.moc"
