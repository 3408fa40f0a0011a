// SPDX-License-Identifier: GPL-3.0-or-later
// The SGR filter: a state machine over the decoded text, carried from one read to the next.
#include "AnsiColours.h"

#include <QList>

namespace AnsiColours {

namespace {
constexpr QChar kEscape(0x1b);

// Unicode's noncharacters U+FDD0 to U+FDEF: the marks' range, never shown as they came.
bool inMarkRange(QChar c) {
    return c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF;
}
} // namespace

Style Applied(Style style, QChar mark) {
    const char16_t u = mark.unicode();
    if (u == kBoldMark)
        return Style(style | kBold);
    if (u == kNormalMark)
        return Style(style & ~kBold);
    if (u >= kFirstMark && u <= kFirstMark + 16)
        return Style((style & kBold) | (u - kFirstMark));
    return style;
}

void AppendMarks(QString& out, Style from, Style to) {
    if ((from & kColourMask) != (to & kColourMask))
        out += QChar(char16_t(kFirstMark + (to & kColourMask)));
    if ((from & kBold) != (to & kBold))
        out += QChar((to & kBold) ? kBoldMark : kNormalMark);
}

QString WithoutMarks(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!IsMark(c))
            out += c;
    return out;
}

void ReplaceMarkRange(QString& text) {
    for (QChar& c : text)
        if (inMarkRange(c))
            c = QChar::ReplacementCharacter;
}

void Filter::Reset() {
    state = State::Text;
    parameters.clear();
    overlong = false;
    style = 0;
}

QString Filter::Take(QStringView text) {
    QString out;
    out.reserve(text.size());
    // A character outside any sequence: an ESC may begin one; the marks' range never shows.
    auto plain = [&](QChar c) {
        if (c == kEscape)
            state = State::Escape;
        else
            out += inMarkRange(c) ? QChar(QChar::ReplacementCharacter) : c;
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (state) {
        case State::Text:
            plain(c);
            break;
        case State::Escape:
            if (c == QLatin1Char('[')) {
                state = State::Csi;
                parameters.clear();
                overlong = false;
            } else {
                // Not a CSI sequence: the ESC shows as it always did, and so does what follows.
                state = State::Text;
                out += kEscape;
                plain(c);
            }
            break;
        case State::Csi:
            if (u >= 0x20 && u <= 0x3f) { // parameters and intermediates
                if (parameters.size() < kLongestParameters)
                    parameters += c;
                else
                    overlong = true;
            } else if (u >= 0x40 && u <= 0x7e) { // the final character ends it
                if (c == QLatin1Char('m') && !overlong)
                    Apply(parameters, out);
                state = State::Text;
                parameters.clear();
            } else {
                // Anything else breaks the sequence off: it is left out, the character is not.
                state = State::Text;
                parameters.clear();
                plain(c);
            }
            break;
        }
    }
    return out;
}

void Filter::Apply(QStringView list, QString& out) {
    Style next = style;
    const QList<QStringView> codes = list.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        bool number = false;
        const int code = codes[i].isEmpty() ? 0 : codes[i].toInt(&number);
        if (!codes[i].isEmpty() && !number)
            return; // a private sequence (ESC [ ? ... m) changes nothing
        if (code == 0) {
            next = 0;
        } else if (code == 1) {
            next |= kBold;
        } else if (code == 22) {
            next &= ~kBold;
        } else if (code >= 30 && code <= 37) {
            next = Style((next & kBold) | (code - 30 + 1));
        } else if (code >= 90 && code <= 97) {
            next = Style((next & kBold) | (code - 90 + 9));
        } else if (code == 39) {
            next &= kBold;
        } else if (code == 38 || code == 48) {
            // 256 colours (5;n) or true colour (2;r;g;b): the first 16 of 256 are the ANSI
            // colours; other colours and every background keep the pane's own.
            const bool indexed = i + 2 < codes.size() && codes[i + 1] == u"5";
            if (code == 38 && indexed) {
                const int index = codes[i + 2].toInt();
                if (index >= 0 && index < 16)
                    next = Style((next & kBold) | (index + 1));
            }
            i += indexed ? 2 : (i + 1 < codes.size() && codes[i + 1] == u"2" ? 4 : 0);
        }
    }
    AppendMarks(out, style, next);
    style = next;
}

} // namespace AnsiColours
