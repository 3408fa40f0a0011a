// SPDX-License-Identifier: GPL-3.0-or-later
// What leaves the receive pane: its wrapped display lines joined again; and its cheap repaint.
#include "ReceiveMemo.h"

#include "SparingScrollBar.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

ReceiveMemo::ReceiveMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // The user may type into the pane, but Tab moves on: a keyboard user is never held in it.
    setTabChangesFocus(true);
    setVerticalScrollBar(new SparingScrollBar(Qt::Vertical, this));
    // The background is filled here, in strips (paintEvent).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

QString ReceiveMemo::LineText(const QTextDocument* document, int from, int to) {
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start > to)
            break;
        if (start > from && block.userState() != kWrappedLine)
            text += QLatin1Char('\n');
        const int begin = std::max(from, start) - start;
        const int end = std::min(to, start + block.length() - 1) - start;
        if (end > begin)
            text += QStringView(block.text()).sliced(begin, end - begin);
    }
    return text;
}

QMimeData* ReceiveMemo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(LineText(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void ReceiveMemo::BeginAppend() {
    document()->documentLayout()->blockSignals(true);
}

void ReceiveMemo::EndAppend() {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layout->blockSignals(false);
    emit layout->documentSizeChanged(layout->documentSize());
}

void ReceiveMemo::RepaintFrom(const QTextBlock& firstChanged) {
    QWidget* view = viewport();
    if (!firstChanged.isValid()) {
        view->update();
        return;
    }
    const int top = int(blockBoundingGeometry(firstChanged).translated(contentOffset()).top());
    if (top < view->height())
        view->update(0, std::max(0, top), view->width(), view->height() - std::max(0, top));
}

void ReceiveMemo::paintEvent(QPaintEvent* event) {
    // Qt's raster engine hands a fill of more than 96 lines to its thread pool and waits for
    // it; at every frame of a stream those hand-overs cost more than the fill itself.
    QWidget* view = viewport();
    {
        QPainter painter(view);
        const QBrush base = view->palette().brush(view->backgroundRole());
        for (const QRect& area : event->region()) {
            for (int top = area.top(); top <= area.bottom(); top += kFillStrip)
                painter.fillRect(area.left(), top, area.width(),
                                 std::min(kFillStrip, area.bottom() + 1 - top), base);
        }
    }
    QPlainTextEdit::paintEvent(event);
}
