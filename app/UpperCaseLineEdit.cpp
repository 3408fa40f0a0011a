// Upper-cases every change of the text, one character for one, keeping the caret.
#include "UpperCaseLineEdit.h"

#include <QSignalBlocker>

namespace {
QString upperCasedInPlace(QString text) {
    for (QChar& c : text)
        c = c.toUpper();
    return text;
}
} // namespace

UpperCaseLineEdit::UpperCaseLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString upper = upperCasedInPlace(text);
        if (upper == text)
            return;
        const int caret = cursorPosition();
        setText(upper);
        setCursorPosition(caret);
    });
}
