// SPDX-License-Identifier: GPL-3.0-or-later
// What received text costs on screen: the pane repaints what changed and moves the rest, and
// its scroll bar shows a stream's changes together; what the screen shows stays exact.
#include "ReceivePane.h"
#include "SparingScrollBar.h"
#include "TestWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {
// Collects the regions a widget is asked to paint.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// What the window shows on screen at a widget's place (the backing store, not a new paint).
QImage onScreen(QWidget* widget) {
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint());
    return QGuiApplication::primaryScreen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage onScreen(WindowUnderTest& w) {
    return onScreen(w.mem->viewport());
}

// What a paint of the widget now would show.
QImage painted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void showText(WindowUnderTest& w, const QByteArray& bytes) {
    w.Session().ShowReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                         uint32_t(bytes.size()));
    w.Pane().Flush();
}

// "word 0" to "word count-1", a line each, as a board prints them.
QByteArray numberedLines(const QByteArray& word, int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += word + ' ' + QByteArray::number(i) + "\r\n";
    return lines;
}
} // namespace

class TestPaneRepaint : public QObject {
    Q_OBJECT
  private slots:
    void receivedTextRepaintsWhatChanged_data();
    void receivedTextRepaintsWhatChanged();
    void aStreamRepaintsTheScrollBarTogether();
    void aBarThatLooksTheSameIsNotPaintedAgain();
    void framesComeFurtherApartWhileAViewScrollsPast_data();
    void framesComeFurtherApartWhileAViewScrollsPast();
    void scrollBarMenuLeavesTheWindowRunning();
    void scrollingBackLeavesNoSeam();
};

void TestPaneRepaint::receivedTextRepaintsWhatChanged_data() {
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<int>("linesChanged"); // the last line before and the lines after it
    QTest::newRow("a line below the others") << 3 << QByteArray("line 4\r\n") << false << 2;
    QTest::newRow("text on the last line") << 3 << QByteArray("more") << false << 1;
    QTest::newRow("a line that scrolls a full pane")
        << 40 << QByteArray("line 41\r\n") << true << 2;
    QTest::newRow("lines that scroll a full pane")
        << 40 << QByteArray("a\r\nb\r\nc\r\n") << true << 4;
}

void TestPaneRepaint::receivedTextRepaintsWhatChanged() {
    QFETCH(int, linesBefore);
    QFETCH(QByteArray, added);
    QFETCH(bool, scrolls);
    QFETCH(int, linesChanged);
    TestWindow w;
    w->checkAsc->setChecked(true); // text
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QByteArray before;
    for (int i = 1; i <= linesBefore; ++i)
        before += "line " + QByteArray::number(i) + "\r\n";
    showText(*w, before);
    QTest::qWait(4 * ReceivePane::kFlushIntervalMs);
    w->repaint(); // whatever the first lines left to paint is painted now
    QWidget* view = w->mem->viewport();
    const int lineHeight = w->mem->fontMetrics().lineSpacing();

    PaintWatch watch(view);
    showText(*w, added);
    QTRY_VERIFY(watch.paints > 0);                   // the frame's repaint
    QTest::qWait(4 * ReceivePane::kFlushIntervalMs); // and anything after it
    // Only the last line and what follows it, or what scrolled into view, was painted again:
    // never the whole pane.
    const QRect painted = watch.painted.boundingRect();
    QVERIFY2(painted.height() <= (linesChanged + 1) * lineHeight,
             qPrintable(
                 QStringLiteral("%1 px painted of %2").arg(painted.height()).arg(view->height())));
    if (scrolls)
        QCOMPARE(w->mem->verticalScrollBar()->value(), w->mem->verticalScrollBar()->maximum());

    // What the screen shows is what a full repaint of the pane shows.
    const QImage partly = onScreen(*w);
    view->repaint();
    QCOMPARE(onScreen(*w), partly);
}

void TestPaneRepaint::aStreamRepaintsTheScrollBarTogether() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QScrollBar* bar = w->mem->verticalScrollBar();
    QVERIFY(qobject_cast<SparingScrollBar*>(bar));
    QCoreApplication::processEvents();
    PaintWatch watch(bar);
    // A stream changes the range at every frame; here far quicker than the repaint interval.
    QElapsedTimer took;
    took.start();
    for (int i = 1; i <= 50; ++i) {
        bar->setRange(0, 100 * i);
        bar->setValue(100 * i);
        QCoreApplication::processEvents();
    }
    const qint64 intervals = took.elapsed() / SparingScrollBar::kRepaintIntervalMs;
    QVERIFY2(watch.paints <= 2 + intervals, qPrintable(QString::number(watch.paints)));
    // The last state shows within the interval, with nothing more coming.
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(bar), painted(bar),
                              5 * SparingScrollBar::kRepaintIntervalMs);
    QCOMPARE(bar->value(), 5000);
}

void TestPaneRepaint::aBarThatLooksTheSameIsNotPaintedAgain() {
    // A pane that follows its end with many lines: the range grows, the handle stays at the
    // bottom at its smallest, and the bar is not painted again.
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QScrollBar* bar = w->mem->verticalScrollBar();
    bar->setRange(0, 1'000'000);
    bar->setValue(bar->maximum());
    QTest::qWait(2 * SparingScrollBar::kRepaintIntervalMs); // the bar shows it
    PaintWatch watch(bar);
    for (int i = 1; i <= 20; ++i) {
        bar->setRange(0, 1'000'000 + 16 * i);
        bar->setValue(bar->maximum());
        QTest::qWait(SparingScrollBar::kRepaintIntervalMs / 4);
    }
    QTest::qWait(2 * SparingScrollBar::kRepaintIntervalMs);
    QCOMPARE(watch.paints, 0);
    QCOMPARE(onScreen(bar), painted(bar)); // what a paint now would show is what stayed
    // A change that shows still comes: the handle leaves the bottom.
    bar->setValue(0);
    QTRY_VERIFY_WITH_TIMEOUT(watch.paints > 0, 5 * SparingScrollBar::kRepaintIntervalMs);
}

void TestPaneRepaint::framesComeFurtherApartWhileAViewScrollsPast_data() {
    QTest::addColumn<int>("lines"); // in one frame, on a pane of 300 lines
    QTest::addColumn<bool>("scrolledBack");
    QTest::addColumn<bool>("jumps");
    QTest::newRow("a line") << 1 << false << false;
    QTest::newRow("a few lines") << 5 << false << false;
    QTest::newRow("more than the view shows") << 60 << false << true;
    QTest::newRow("more, while scrolled back") << 60 << true << false;
}

void TestPaneRepaint::framesComeFurtherApartWhileAViewScrollsPast() {
    QFETCH(int, lines);
    QFETCH(bool, scrolledBack);
    QFETCH(bool, jumps);
    TestWindow w;
    w->checkAsc->setChecked(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    const QByteArray before = numberedLines("line", 300);
    showText(*w, before);
    QVERIFY(w->mem->RowsInView() > 5 && w->mem->RowsInView() < 60);
    QScrollBar* bar = w->mem->verticalScrollBar();
    if (scrolledBack)
        bar->setValue(bar->maximum() / 2);
    const QByteArray frame = numberedLines("more", lines);
    QElapsedTimer since;
    since.start();
    showText(*w, frame);
    const qint64 left = w->Pane().MsUntilFrame();
    if (since.elapsed() >= ReceivePane::kFlushIntervalMs - ReceivePane::kFrameSlackMs)
        QSKIP("the machine took longer than a frame to show one");
    QCOMPARE(left > ReceivePane::kFlushIntervalMs, jumps);
    // The text itself is all there, whatever the frame's pace.
    QCOMPARE(w->mem->RowText(w->mem->RowCount() - 2), QString("more %1").arg(lines - 1));
    // Emptying the pane ends the jumps: its next text shows at the usual pace.
    w->Pane().Clear();
    QVERIFY(w->Pane().MsUntilFrame() <= ReceivePane::kFlushIntervalMs);
}

void TestPaneRepaint::scrollBarMenuLeavesTheWindowRunning() {
    // The scroll bar's menu pops up and the caller goes on: received text still shows while
    // it is open, and its entries still move the view.
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QScrollBar* bar = w->mem->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const QPoint middle = bar->rect().center();
    QContextMenuEvent ask(QContextMenuEvent::Mouse, middle, bar->mapToGlobal(middle));
    QCoreApplication::sendEvent(bar, &ask);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    w->checkAsc->setChecked(true);
    showText(*w, "while the menu is open\r\n");
    QCOMPARE(w->mem->RowText(w->mem->RowCount() - 2), QString("while the menu is open"));
    const QList<QAction*> entries = menu->actions();
    const auto top = std::find_if(entries.begin(), entries.end(),
                                  [](QAction* entry) { return entry->text() == "Top"; });
    QVERIFY(top != entries.end());
    (*top)->trigger();
    QCOMPARE(bar->value(), 0);
    menu->close();
}

void TestPaneRepaint::scrollingBackLeavesNoSeam() {
    // Rows moved by a scroll and rows drawn anew meet without a line of the old margin
    // between them, a selection's highlight included.
    TestWindow w;
    w->checkAsc->setChecked(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    const QByteArray lines = numberedLines("line", 300);
    showText(*w, lines);
    w->mem->selectAll();
    QScrollBar* bar = w->mem->verticalScrollBar();
    QWidget* view = w->mem->viewport();
    for (const int step : {-3, -1, 2}) {
        bar->setValue(bar->value() + step);
        QTest::qWait(4 * ReceivePane::kFlushIntervalMs);
        const QImage partly = onScreen(*w);
        view->repaint();
        QCOMPARE(onScreen(*w), partly);
    }
}

QTEST_MAIN(TestPaneRepaint)
#include "tst_panerepaint.moc"
