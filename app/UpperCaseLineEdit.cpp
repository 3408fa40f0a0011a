// SPDX-License-Identifier: GPL-3.0-or-later
// Capitals for every way text enters the command field, keeping its undo history.
#include "UpperCaseLineEdit.h"

#include "ClipboardRead.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <memory>
#include <utility>

// Turns text into capitals before the line edit inserts it, so the edit stays one ordinary
// undoable step. Key presses, input method commits and drops are handed to QLineEdit as altered
// copies of their events when the text changes. Pastes by key, menu or middle click share
// PasteUpperCased, which makes each an undo step of its own. Both routes take their text from
// Held, which obeys the capitalsOnly action, and a textChanged handler corrects what still arrives
// in small letters.
QString UpperCaseLineEdit::UpperCased(QString text) {
    // Works character by character, so the length never changes and caret positions stay valid;
    // "ß", which has no single capital, stays as it is.
    for (QChar& c : text)
        c = c.toUpper();
    return text;
}

QString UpperCaseLineEdit::Held(QString text) const {
    return CapitalsOnly() ? UpperCased(std::move(text)) : text;
}

UpperCaseLineEdit::UpperCaseLineEdit(QWidget* parent)
    : QLineEdit(parent), capitalsOnly(new QAction(QStringLiteral("Capitals only"), this)) {
    capitalsOnly->setObjectName(QStringLiteral("CapitalsOnly"));
    capitalsOnly->setCheckable(true);
    capitalsOnly->setChecked(true);
    // Text set from code (and anything that slips past the handlers below) is made capital
    // afterwards: that starts a new history, as setting a text from code always does.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The setText below emits textChanged again; that nested call finds nothing left to change
        // and returns, which ends the recursion.
        const QString upper = Held(text);
        if (upper == text)
            return;
        // Read before setText, which moves the caret to the end.
        const int caret = cursorPosition();
        setText(upper);
        setCursorPosition(caret);
    });
    connect(capitalsOnly, &QAction::toggled, this, [this](bool on) {
        // Switching on converts what the field already holds; switching off leaves it alone.
        if (on && text() != UpperCased(text())) {
            const int caret = cursorPosition();
            setText(UpperCased(text()));
            setCursorPosition(caret);
        }
    });
}

void UpperCaseLineEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        event->modifiers() == Qt::NoModifier) {
        emit HistoryKey(event->key() == Qt::Key_Up);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteUpperCased(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QString typed = event->text();
    if (typed.size() == 1 && typed[0].isPrint()) {
        QChar key = typed[0];
        emit KeyPress(key);
        if (key.isNull()) {
            event->accept();
            return;
        }
        typed = QString(key);
    }
    const QString upper = Held(typed);
    if (upper == event->text()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent capital(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), upper,
                      event->isAutoRepeat(), ushort(event->count()), event->device());
    QLineEdit::keyPressEvent(&capital);
    event->setAccepted(capital.isAccepted());
}

void UpperCaseLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString upper = Held(event->commitString());
    if (upper == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent capital(event->preeditString(), event->attributes());
    capital.setCommitString(upper, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&capital);
    event->setAccepted(capital.isAccepted());
}

void UpperCaseLineEdit::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data->hasText() || Held(data->text()) == data->text()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData capital;
    capital.setText(Held(data->text()));
    QDropEvent drop(event->position(), event->possibleActions(), &capital, event->buttons(),
                    event->modifiers(), event->type());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    // The drag's source learns from the original event whether the text was moved or copied.
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void UpperCaseLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // X11's middle click pastes the primary selection.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        // insert works at the caret, so the caret goes to the click before the paste.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteUpperCased(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void UpperCaseLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Popped up, not run in a loop of its own: the window goes on while it is open. The
    // field's own menu, not Qt's standard one: that reads the whole clipboard to grey Paste,
    // and a clipboard owner that does not answer would hold the window for seconds. Paste is
    // offered always; an empty clipboard pastes nothing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    auto add = [&](const QString& caption, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QAction* action = menu->addAction(caption, this, slot);
        action->setShortcut(key);
        action->setEnabled(enabled);
        return action;
    };
    add(QLineEdit::tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(),
        [this] { undo(); });
    add(QLineEdit::tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable(),
        [this] { redo(); });
    menu->addSeparator();
    add(QLineEdit::tr("Cu&t"), QKeySequence::Cut,
        editable && selected && echoMode() == QLineEdit::Normal, [this] { cut(); });
    add(QLineEdit::tr("&Copy"), QKeySequence::Copy, selected && echoMode() == QLineEdit::Normal,
        [this] { copy(); });
    add(QLineEdit::tr("&Paste"), QKeySequence::Paste, editable, [this] {
        PasteUpperCased(QClipboard::Clipboard);
    })->setObjectName(QStringLiteral("edit-paste"));
    add(QLineEdit::tr("Delete"), QKeySequence::Delete, editable && selected, [this] { del(); });
    menu->addSeparator();
    add(QLineEdit::tr("Select All"), QKeySequence::SelectAll, !text().isEmpty(),
        [this] { selectAll(); });
    menu->addSeparator();
    menu->addAction(capitalsOnly);
    menu->popup(event->globalPos());
}

void UpperCaseLineEdit::PasteUpperCased(QClipboard::Mode mode) {
    if (isReadOnly())
        return;
    // The text comes when its owner gives it, at the caret as it then stands; the field goes
    // on meanwhile.
    ReadClipboardText(mode, this, [this](const QString& pasted) {
        if (isReadOnly())
            return;
        const QString text = Held(pasted);
        if (text.isEmpty() && !hasSelectedText())
            return;
        SeparateUndoStep();
        insert(text);
        SeparateUndoStep();
    });
}

void UpperCaseLineEdit::SeparateUndoStep() {
    if (hasSelectedText() || text().isEmpty())
        return; // a selection would be lost; an empty field has no step to end
    const int caret = cursorPosition();
    // Only a real caret move ends the undo step: from 3 to 2 and back, or from 0 to 1 and back.
    setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
    setCursorPosition(caret);
}
