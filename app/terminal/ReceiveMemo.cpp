// SPDX-License-Identifier: GPL-3.0-or-later
// What leaves the receive pane: its wrapped display lines joined again.
#include "ReceiveMemo.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

ReceiveMemo::ReceiveMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // The user may type into the pane, but Tab moves on: a keyboard user is never held in it.
    setTabChangesFocus(true);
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
