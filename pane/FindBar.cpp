// SPDX-License-Identifier: GPL-3.0-or-later
// The find box: a text field, match case, previous and next, and what the search found.
#include "FindBar.h"

#include "PaneSearch.h"
#include "ReceiveMemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <tuple>

FindBar::FindBar(ReceiveMemo* pane) : QFrame(pane->parentWidget()), pane(pane) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    text = new QLineEdit(this);
    matchCase = new QCheckBox(this);
    previous = new QToolButton(this);
    next = new QToolButton(this);
    status = new QLabel(this);
    previous->setArrowType(Qt::UpArrow);
    next->setArrowType(Qt::DownArrow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(text, 1);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(matchCase);
    row->addWidget(status);
    connect(text, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(next, &QToolButton::clicked, this, [this] { FindNext(false); });
    connect(previous, &QToolButton::clicked, this, [this] { FindNext(true); });
    connect(text, &QLineEdit::textChanged, status, &QLabel::clear);
    PlaceOverPane();
    hide();
    ApplyCaptions(false);
    pane->installEventFilter(this);
}

void FindBar::PlaceOverPane() {
    // Over the pane's last lines, as wide as the pane less its scroll bar.
    const QRect area = pane->geometry();
    setGeometry(area.left(), area.bottom() - 30, area.width() - 18, 30);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pane && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceOverPane(); // the window grew or shrank
    if (watched == pane && event->type() == QEvent::KeyPress && isVisible() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::ApplyCaptions(bool inEnglish) {
    english = inEnglish;
    matchCase->setText(english ? QStringLiteral("Match case") : QStringLiteral("区分大小写"));
    previous->setToolTip(english ? QStringLiteral("Previous (Shift+F3)")
                                 : QStringLiteral("上一个 (Shift+F3)"));
    next->setToolTip(english ? QStringLiteral("Next (F3)") : QStringLiteral("下一个 (F3)"));
    previous->setAccessibleName(english ? QStringLiteral("Previous") : QStringLiteral("上一个"));
    next->setAccessibleName(english ? QStringLiteral("Next") : QStringLiteral("下一个"));
    text->setAccessibleName(english ? QStringLiteral("Find") : QStringLiteral("查找"));
    text->setAccessibleDescription(english ? QStringLiteral("Text to find in the received data")
                                           : QStringLiteral("在接收窗口中查找的文本"));
    status->clear();
}

void FindBar::Open() {
    // The pane's last rows make room for the box, so that a match there is never under it.
    pane->ReserveBottom(height() - pane->frameWidth() + 1); // the box's top edge too
    show();
    raise();
    text->setFocus();
    text->selectAll();
}

void FindBar::FindNext(bool backward) {
    const QString needle = text->text();
    const Qt::CaseSensitivity sensitivity =
        matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype from = backward ? pane->SelectionStart() : pane->SelectionEnd();
    const int number = ++searches;
    // The match is handed back as places of the lines (numbered from the first line ever
    // kept): they stay true while lines come or leave.
    auto search = [needle, sensitivity, from, backward](const LineStore& lines) {
        const PaneMatch match = FindInPane(lines, needle, from, backward, sensitivity);
        const LineStore::Place start = lines.PlaceOf(match.start);
        const LineStore::Place end = lines.PlaceOf(match.end);
        return std::tuple{match.Found(), start.line, start.index, end.line, end.index};
    };
    if (pane->Store().Chars() <= kSearchedAtOnce) {
        std::apply([this](auto... outcome) { ShowMatch(outcome...); }, search(pane->Store()));
        return;
    }
    status->setText(english ? QStringLiteral("Searching…") : QStringLiteral("正在查找…"));
    QPointer<FindBar> self(this);
    passes.Start([lines = pane->Store(), search, self, number]() -> std::function<void()> {
        const auto outcome = search(lines);
        return [self, number, outcome] {
            if (self && self->searches == number)
                std::apply([&](auto... found) { self->ShowMatch(found...); }, outcome);
        };
    });
}

void FindBar::ShowMatch(bool found, qsizetype startLine, qsizetype startIndex, qsizetype endLine,
                        qsizetype endIndex) {
    if (!found) {
        status->setText(english ? QStringLiteral("Not found") : QStringLiteral("未找到"));
        return;
    }
    // Found in a copy of the lines taken before the search: on a full pane, the oldest lines
    // may have left since. Nothing to select or hold the view at then: the box says so.
    if (startLine < pane->Store().First()) {
        status->setText(english ? QStringLiteral("Left the pane") : QStringLiteral("已移出窗格"));
        return;
    }
    status->clear();
    pane->Select({startLine, startIndex}, {endLine, endIndex}); // scrolls it into view
    // The box stands over the pane's last rows: a match there goes up above it.
    const QRect match = pane->CaretRect(pane->SelectionEnd());
    const int hiddenFrom = pane->viewport()->mapFromGlobal(mapToGlobal(QPoint(0, 0))).y();
    if (isVisible() && match.bottom() >= hiddenFrom) {
        QScrollBar* bar = pane->verticalScrollBar();
        const int rowHeight = std::max(1, match.height());
        bar->setValue(bar->value() + (match.bottom() - hiddenFrom) / rowHeight + 1);
    }
    emit MatchShown();
}

void FindBar::Close() {
    hide();
    pane->ReserveBottom(0);
    pane->setFocus();
    emit Closed();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QFrame::keyPressEvent(event);
}
