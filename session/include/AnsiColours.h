// SPDX-License-Identifier: GPL-3.0-or-later
// Colours as board consoles print them: ANSI SGR sequences (ESC [ ... m) turned into the pane's
// styles, every other CSI sequence (cursor moves, clearing a line) left out. A sequence may be
// cut anywhere between reads; what is not yet complete waits, bounded, for its rest.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace AnsiColours {

// A style: bits 0-4 the colour (0: the pane's own, 1-16: the 16 ANSI colours, dark then
// bright), bit 5 bold.
using Style = uint8_t;
constexpr Style kBold = 0x20;
constexpr Style kColourMask = 0x1f;

// In the text the filter gives, a style change is told by marks, characters of Unicode's
// noncharacters that no text carries: U+FDD0 + colour sets the colour (U+FDD0 to U+FDE0),
// U+FDE1 and U+FDE2 set bold and normal. The pane takes them out of the text it keeps;
// nothing else ever sees them.
constexpr char16_t kFirstMark = 0xFDD0;
constexpr char16_t kBoldMark = 0xFDE1;
constexpr char16_t kNormalMark = 0xFDE2;
inline bool IsMark(QChar c) {
    return c.unicode() >= kFirstMark && c.unicode() <= kNormalMark;
}
// `style` changed by `mark`.
Style Applied(Style style, QChar mark);
// Appends the marks that change `from` to `to`.
void AppendMarks(QString& out, Style from, Style to);
// `text` without its marks.
QString WithoutMarks(QStringView text);
// Characters of the marks' range (U+FDD0 to U+FDEF) in text from the board become U+FFFD, so
// that the pane never takes them for its own.
void ReplaceMarkRange(QString& text);

class Filter {
  public:
    // The text with its sequences turned into marks or left out. Characters of the marks'
    // range that came from the board become U+FFFD.
    QString Take(QStringView text);
    // What a cut sequence held is dropped; the style goes back to the pane's own.
    void Reset();
    Style Current() const { return style; }
    // Characters of a cut sequence waiting for its rest; never more than kLongestParameters.
    qsizetype Held() const { return parameters.size(); }

    // Parameter characters kept of one sequence at most; a longer one is left out whole.
    static constexpr int kLongestParameters = 64;

  private:
    void Apply(QStringView parameters, QString& out);
    enum class State { Text, Escape, Csi };
    State state = State::Text;
    QString parameters;
    bool overlong = false;
    Style style = 0;
};

} // namespace AnsiColours
