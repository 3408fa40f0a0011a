// SPDX-License-Identifier: GPL-3.0-or-later
// Every character of the pane is drawn at its columns on the grid, whatever its glyph's width:
// the wide letters of a CJK monospace font, a fallback font's glyphs, a combining mark.
#include "PaneColumns.h"
#include "ReceiveMemo.h"
#include "TestWindow.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>
#include <cmath>

namespace {
// The columns of the image where anything but the background was drawn.
QList<int> inkedColumns(const QImage& image, QRgb background) {
    QList<int> inked;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                inked << x;
                break;
            }
        }
    }
    return inked;
}
} // namespace

class TestPaneGrid : public QObject {
    Q_OBJECT
  private slots:
    void eachCharacterStaysInItsCells_data();
    void eachCharacterStaysInItsCells();
    void aClickNeverSplitsALetterFromItsMark();
};

void TestPaneGrid::eachCharacterStaysInItsCells_data() {
    QTest::addColumn<QString>("text");
    // The cells that must stay blank, and the first column after the text.
    QTest::addColumn<QList<int>>("blank");
    QTest::addColumn<int>("end");
    // A blank between the characters shows any that reaches into the next cell.
    QTest::newRow("Cyrillic, wider than a cell in this font")
        << QStringLiteral("Ж Ж Ж") << QList<int>{1, 3} << 5;
    QTest::newRow("an arrow, an ellipsis, a euro sign")
        << QStringLiteral("→ … €") << QList<int>{1, 3} << 5;
    QTest::newRow("a combining mark on its letter")
        << QStringLiteral("a\u0301 b\u0301 c") << QList<int>{1, 3} << 5;
    QTest::newRow("a fallback font's letters") << QStringLiteral("Ա Բ Գ") << QList<int>{1, 3} << 5;
    QTest::newRow("wide characters take two cells")
        << QStringLiteral("中 文") << QList<int>{2} << 5;
}

void TestPaneGrid::eachCharacterStaysInItsCells() {
    QFETCH(QString, text);
    QFETCH(QList<int>, blank);
    QFETCH(int, end);
    QCOMPARE(PaneColumns::Of(text), end);
    TestWindow w;
    ReceiveMemo* pane = w->mem;
    pane->SetText(text);
    pane->verticalScrollBar()->setValue(0);
    const QImage image = pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = pane->viewport()->palette().color(QPalette::Base).rgb();
    const qreal cell = QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char('0'));
    const auto cellOf = [&](int x) { return int(std::floor((x - ReceiveMemo::kMargin) / cell)); };
    // A pixel of antialiasing either side of a cell is the glyph's, not the neighbour's.
    const auto inside = [&](int x, int first, int last) {
        return x >= ReceiveMemo::kMargin + first * cell - 1 &&
               x <= ReceiveMemo::kMargin + (last + 1) * cell;
    };
    const QList<int> inked = inkedColumns(image, background);
    QVERIFY(!inked.isEmpty());
    for (int x : inked) {
        QVERIFY2(inside(x, 0, end - 1),
                 qPrintable(QStringLiteral("ink at x %1, past column %2").arg(x).arg(end)));
        for (int b : blank)
            QVERIFY2(!(x > ReceiveMemo::kMargin + b * cell + 1 &&
                       x < ReceiveMemo::kMargin + (b + 1) * cell - 1),
                     qPrintable(QStringLiteral("ink at x %1 in the blank cell %2").arg(x).arg(b)));
    }
    // Each character shows in its own cells.
    int column = 0;
    for (QChar c : text) {
        const int next = PaneColumns::Advance(c, column);
        if (next > column && c != QLatin1Char(' ')) {
            const bool shown = std::any_of(inked.begin(), inked.end(), [&](int x) {
                return cellOf(x) >= column && cellOf(x) < next;
            });
            QVERIFY2(shown, qPrintable(QStringLiteral("nothing drawn at column %1").arg(column)));
        }
        column = next;
    }
}

void TestPaneGrid::aClickNeverSplitsALetterFromItsMark() {
    TestWindow w;
    ReceiveMemo* pane = w->mem;
    pane->SetText(QStringLiteral("a\u0301b"));
    pane->verticalScrollBar()->setValue(0);
    const qreal cell = QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char('0'));
    const int y = ReceiveMemo::kMargin + 2;
    const auto at = [&](qreal x) { return pane->PositionAt(QPoint(int(x), y)); };
    QCOMPARE(at(ReceiveMemo::kMargin + 0.2 * cell), qsizetype(0));
    QCOMPARE(at(ReceiveMemo::kMargin + 0.8 * cell), qsizetype(2)); // after the mark, not before
    QCOMPARE(at(ReceiveMemo::kMargin + 1.8 * cell), qsizetype(3));
}

QTEST_MAIN(TestPaneGrid)
#include "tst_panegrid.moc"
