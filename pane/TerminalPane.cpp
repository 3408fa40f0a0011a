// SPDX-License-Identifier: GPL-3.0-or-later
// TerminalPane: reads into the screen, frames into the memo, keys and pastes out to the board.
#include "TerminalPane.h"

#include "LocaleCodec.h"
#include "ReceiveMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <vector>

namespace {
// Qt's keys that a terminal sends as escape sequences or control bytes.
struct KeyOf {
    int qt;
    TerminalKey key;
};
constexpr KeyOf kKeys[] = {
    {Qt::Key_Tab, TerminalKey::Tab},
    {Qt::Key_Backspace, TerminalKey::Backspace},
    {Qt::Key_Escape, TerminalKey::Escape},
    {Qt::Key_Up, TerminalKey::Up},
    {Qt::Key_Down, TerminalKey::Down},
    {Qt::Key_Left, TerminalKey::Left},
    {Qt::Key_Right, TerminalKey::Right},
    {Qt::Key_Insert, TerminalKey::Insert},
    {Qt::Key_Delete, TerminalKey::Delete},
    {Qt::Key_Home, TerminalKey::Home},
    {Qt::Key_End, TerminalKey::End},
    {Qt::Key_PageUp, TerminalKey::PageUp},
    {Qt::Key_PageDown, TerminalKey::PageDown},
    {Qt::Key_F1, TerminalKey::F1},
    {Qt::Key_F2, TerminalKey::F2},
    {Qt::Key_F3, TerminalKey::F3},
    {Qt::Key_F4, TerminalKey::F4},
    {Qt::Key_F5, TerminalKey::F5},
    {Qt::Key_F6, TerminalKey::F6},
    {Qt::Key_F7, TerminalKey::F7},
    {Qt::Key_F8, TerminalKey::F8},
    {Qt::Key_F9, TerminalKey::F9},
    {Qt::Key_F10, TerminalKey::F10},
    {Qt::Key_F11, TerminalKey::F11},
    {Qt::Key_F12, TerminalKey::F12},
};

int ModifiersOf(Qt::KeyboardModifiers held) {
    int modifiers = kNoModifier;
    if (held & Qt::ShiftModifier)
        modifiers |= kShift;
    if (held & Qt::AltModifier)
        modifiers |= kAlt;
    if (held & Qt::ControlModifier)
        modifiers |= kControl;
    return modifiers;
}

// The character Ctrl makes a control byte of, for a key held with Ctrl; 0 for any other key.
char32_t ControlCharacterOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char32_t('a' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_At:
        return '@';
    case Qt::Key_BracketLeft:
        return '[';
    case Qt::Key_Backslash:
        return '\\';
    case Qt::Key_BracketRight:
        return ']';
    case Qt::Key_AsciiCircum:
        return '^';
    case Qt::Key_Underscore:
        return '_';
    case Qt::Key_Space:
        return ' ';
    case Qt::Key_Question:
        return '?';
    default:
        return 0;
    }
}
} // namespace

TerminalPane::TerminalPane(ReceiveMemo* memo, std::function<void(QByteArrayView)> send)
    : memo(memo), screen(memo->RowsInView(), memo->ColumnsInView()), send(std::move(send)),
      utf8(LocaleCodec::CharsetName() == "UTF-8") {
    screen.SetListener(this);
    memo->SetTyping(this);
    screenFirst = memo->Store().First();
    frame.setSingleShot(true);
    connect(&frame, &QTimer::timeout, this, &TerminalPane::ShowFrame);
    connect(memo, &ReceiveMemo::GridChanged, this, &TerminalPane::FollowGrid);
    sinceFrame.start();
    ShowFrame();
}

TerminalPane::~TerminalPane() {
    memo->SetTyping(nullptr);
    memo->SetTerminalCursor(-1, 0);
}

void TerminalPane::ReadShown(const uint8_t* bytes, uint32_t count, qint64) {
    Feed(QByteArrayView(bytes, qsizetype(count)));
}

void TerminalPane::Feed(QByteArrayView bytes) {
    if (utf8) {
        // libvterm keeps a character or a sequence cut between reads itself.
        screen.Feed(bytes.data(), size_t(bytes.size()));
    } else {
        // Another charset comes to the screen as UTF-8, whole characters at a time.
        QByteArray whole = cutTail + bytes.toByteArray();
        const qsizetype cut = LocaleCodec::IncompleteTail(whole);
        cutTail = whole.right(cut);
        whole.chop(cut);
        const QByteArray text = LocaleCodec::ToQString(whole).toUtf8();
        screen.Feed(text.constData(), size_t(text.size()));
    }
    FrameSoon();
}

void TerminalPane::FrameSoon() {
    if (!frame.isActive())
        frame.start(int(std::max<qint64>(0, kFrameIntervalMs - sinceFrame.elapsed())));
}

void TerminalPane::Clear() {
    screen.Reset();
    screen.TakeScrolledOff();
    cutTail.clear();
    memo->clear();
    screenFirst = memo->Store().First();
    ShowFrame();
}

void TerminalPane::ShowFrame() {
    frame.stop();
    sinceFrame.restart();
    if (!screen.Changed())
        return;
    screen.ChangesSeen();
    std::deque<TerminalRow> rows = screen.TakeScrolledOff();
    const qsizetype scrolled = qsizetype(rows.size());
    for (int row = 0; row < screen.Rows(); ++row)
        rows.push_back(screen.Row(row));
    memo->SetRowsFrom(screenFirst, rows);
    screenFirst += scrolled;
    // A store full of scroll-back lets its oldest lines go; the screen is never among them.
    screenFirst = std::max(screenFirst, memo->Store().First());
    const TerminalScreen::Cursor cursor = screen.CursorAt();
    memo->SetTerminalCursor(cursor.visible ? screenFirst + cursor.row : -1, cursor.column);
}

void TerminalPane::FollowGrid() {
    screen.Resize(memo->RowsInView(), memo->ColumnsInView());
    ShowFrame();
}

void TerminalPane::Answer(const char* bytes, size_t count) {
    if (!send)
        return;
    if (utf8) {
        send(QByteArrayView(bytes, qsizetype(count)));
        return;
    }
    // The board reads the locale's charset: a key's character as it is there.
    send(LocaleCodec::FromQString(QString::fromUtf8(bytes, qsizetype(count))));
}

void TerminalPane::Bell() {
    QApplication::beep();
}

void TerminalPane::FollowEnd() {
    QScrollBar* bar = memo->verticalScrollBar();
    if (bar->value() != bar->maximum())
        bar->setValue(bar->maximum());
}

bool TerminalPane::Overrides(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held == (Qt::ControlModifier | Qt::ShiftModifier))
        return (event->key() < Qt::Key_A || event->key() > Qt::Key_Z) &&
               ControlCharacterOf(event->key()) != 0;
    // Ctrl+letter, Alt+letter and the function keys are the board's; Ctrl+Shift is the
    // window's (Ctrl+Shift+K clears), and so are Ctrl+number and the font's Ctrl+plus/minus.
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::AltModifier))
        return ControlCharacterOf(event->key()) != 0;
    if (held == Qt::AltModifier)
        return !event->text().isEmpty();
    if (held == Qt::NoModifier || held == Qt::ShiftModifier)
        return event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12;
    return false;
}

bool TerminalPane::Key(QKeyEvent* event) {
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (held == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // A terminal's copy and paste; the window keeps its other Ctrl+Shift keys.
        if (key == Qt::Key_C) {
            memo->copy();
            return true;
        }
        if (key == Qt::Key_V) {
            memo->paste(); // the text comes to Pasted when the clipboard's owner gives it
            return true;
        }
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return false; // the window's (Ctrl+Shift+K clears, Ctrl+Shift+F finds)
        // Ctrl with a sign that takes Shift on the keyboard (^ _ @ ?) is its control byte; an
        // arrow or another key with Ctrl+Shift goes on below, as xterm sends it.
        if (const char32_t c = ControlCharacterOf(key)) {
            FollowEnd();
            screen.Type(c, kControl);
            return true;
        }
    }
    // Shift with the page keys scrolls the scroll-back a page, as in a terminal; nothing is
    // selected and nothing sent.
    if (held == Qt::ShiftModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        memo->verticalScrollBar()->triggerAction(key == Qt::Key_PageUp
                                                     ? QAbstractSlider::SliderPageStepSub
                                                     : QAbstractSlider::SliderPageStepAdd);
        return true;
    }
    const int modifiers = ModifiersOf(held);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        FollowEnd();
        if (send)
            send(returnBytes);
        return true;
    }
    if (key == Qt::Key_Backspace) {
        // DEL, as xterm sends it, with Shift too; Ctrl+Backspace is BS; Alt puts ESC before.
        FollowEnd();
        const char bytes[2] = {'\x1b', (held & Qt::ControlModifier) ? '\x08' : '\x7f'};
        const bool alt = held & Qt::AltModifier;
        Answer(alt ? bytes : bytes + 1, alt ? 2 : 1);
        return true;
    }
    // A key that sends brings the view back to the screen, where its echo comes (a modifier
    // pressed alone sends nothing, and leaves a view scrolled back where it is).
    if (key == Qt::Key_Backtab) {
        FollowEnd();
        screen.Type(TerminalKey::Tab, modifiers | kShift);
        return true;
    }
    for (const KeyOf& of : kKeys) {
        if (of.qt == key) {
            FollowEnd();
            screen.Type(of.key, modifiers);
            return true;
        }
    }
    if (held & Qt::ControlModifier) {
        if (const char32_t c = ControlCharacterOf(key)) {
            FollowEnd();
            screen.Type(c, modifiers & ~kShift);
            return true;
        }
    }
    const QString text = event->text();
    if (text.isEmpty())
        return false; // a modifier alone, a key with no character: the pane's own
    FollowEnd();
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7f) {
            const char byte = char(c);
            Answer(&byte, 1);
        } else {
            // The text has the Shift already; Alt puts ESC before it.
            screen.Type(c, modifiers & kAlt);
        }
    }
    return true;
}

void TerminalPane::Text(const QString& text) {
    FollowEnd();
    for (const char32_t c : text.toUcs4())
        screen.Type(c);
}

void TerminalPane::Pasted(const QString& text) {
    // A paste's line ends go as Return does, CR, as a terminal sends them.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    lines.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    screen.Paste(lines);
}
