// SPDX-License-Identifier: GPL-3.0-or-later
// TerminalScreen: libvterm's screen layer, its cells read back as rows of text and styles.
#include "TerminalScreen.h"

extern "C" {
#include <vterm.h>
}

#include <QByteArray>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {
// xterm's sixteen colours: what a colour of the 256-colour cube or an RGB one is drawn as, the
// nearest of them (the pane draws sixteen).
constexpr std::array<std::array<int, 3>, 16> kSixteen = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

int NearestOfSixteen(int red, int green, int blue) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = red - kSixteen[i][0], dg = green - kSixteen[i][1],
                   db = blue - kSixteen[i][2];
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// A cell's colour as the styles number it: 0 the pane's own, 1-16 the sixteen.
int ColourNumber(const VTermScreen* screen, VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return 0;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
        return colour.indexed.idx + 1;
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return NearestOfSixteen(colour.rgb.red, colour.rgb.green, colour.rgb.blue) + 1;
}

constexpr uint32_t kWideRest = 0xffffffffu; // the second cell of a wide character

VTermModifier ModifiersOf(int modifiers) {
    int mod = VTERM_MOD_NONE;
    if (modifiers & kShift)
        mod |= VTERM_MOD_SHIFT;
    if (modifiers & kAlt)
        mod |= VTERM_MOD_ALT;
    if (modifiers & kControl)
        mod |= VTERM_MOD_CTRL;
    return VTermModifier(mod);
}
} // namespace

struct TerminalScreen::Callbacks {
    static int Damage(VTermRect, void* user) {
        static_cast<TerminalScreen*>(user)->changed = true;
        return 1;
    }
    static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        self->cursor.row = pos.row;
        self->cursor.column = pos.col;
        self->cursor.visible = visible != 0;
        self->changed = true;
        return 1;
    }
    static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        if (prop == VTERM_PROP_ALTSCREEN)
            self->alternate = value->boolean != 0;
        else if (prop == VTERM_PROP_CURSORVISIBLE)
            self->cursor.visible = value->boolean != 0;
        self->changed = true;
        return 1;
    }
    static int Bell(void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        if (self->listener)
            self->listener->Bell();
        return 1;
    }
    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        self->scrolledOff.push_back(self->RowOf(cells, cols));
        self->changed = true;
        return 1;
    }
    static void Output(const char* bytes, size_t count, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        if (self->listener)
            self->listener->Answer(bytes, count);
    }
    static constexpr VTermScreenCallbacks kScreen = {
        &Damage,
        nullptr, // moverect: every moved cell is damage
        &MoveCursor, &SetTermProp, &Bell,
        nullptr, // resize
        &PushLine,
        nullptr, // popline: a taller screen takes nothing back from the scroll-back the pane keeps
    };
};

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows(std::max(1, rows)), columns(std::max(kFewestColumns, columns)) {
    vt = vterm_new(this->rows, this->columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Callbacks::Output, this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(screen, &Callbacks::kScreen, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
}

TerminalScreen::~TerminalScreen() {
    vterm_free(vt);
}

void TerminalScreen::Feed(const char* bytes, size_t count) {
    // libvterm 0.1.4 takes a broken character, and a control byte inside an escape sequence,
    // differently where a call's end cuts them (a wrong baud rate's noise): it is given one
    // whole character a call, so that the screen depends on the bytes alone, never on how the
    // line cut them. That costs about 0.02 s a MB more than whole reads.
    std::string whole;
    whole.reserve(count + 8);
    TakeCharacters(bytes, count, whole);
    for (size_t at = 0; at < whole.size();) {
        const uint8_t lead = uint8_t(whole[at]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        const bool csiStart = length == 2 && lead == 0xc2 && uint8_t(whole[at + 1]) == 0x9b;
        if (length > 1 ? KeepsCharacter(csiStart) : KeepsByte(lead))
            vterm_input_write(vt, whole.data() + at, length);
        at += length;
    }
}

bool TerminalScreen::KeepsCharacter(bool csiStart) {
    // As libvterm takes a character that is not ASCII: the C1 CSI starts a control sequence,
    // another is passed over after ESC and its intermediate bytes, and ends a control
    // sequence's arguments.
    if (csiStart) {
        sequence = Sequence::Csi;
        separators = 0;
        digits = 0;
    } else if (sequence == Sequence::Csi) {
        sequence = Sequence::Text;
    }
    return true;
}

bool TerminalScreen::KeepsByte(uint8_t b) {
    // libvterm 0.1.4 reads and writes past its 16 arguments when a control sequence has more
    // (ESC [ 7 ; ; ... m): the arguments past the 16th are left out, as xterm leaves out those
    // past its own limit. Everything else goes to libvterm as it came. The sequence is
    // followed as libvterm follows it, erring towards a control sequence: there a byte of text
    // it did not take for one might be left out, never the other way round.
    const bool cancel = b == 0x18 || b == 0x1a;
    const bool control = b < 0x20 && !cancel && b != 0x1b;
    switch (sequence) {
    case Sequence::Text:
        if (b == 0x1b)
            sequence = Sequence::Escape;
        return true;
    case Sequence::Escape:
        if (b == '[') {
            sequence = Sequence::Csi;
            separators = 0;
            digits = 0;
        } else if (b >= 0x20 && b <= 0x2f) {
            sequence = Sequence::EscapeIntermediate;
        } else if (!control && b != 0x1b) {
            sequence = Sequence::Text; // its final byte, or cancelled
        }
        return true;
    case Sequence::EscapeIntermediate:
        // libvterm takes a '[' after intermediate bytes for a control sequence too.
        if (b == '[') {
            sequence = Sequence::Csi;
            separators = 0;
            digits = 0;
        } else if (b == 0x1b) {
            sequence = Sequence::Escape;
        } else if (!control && !(b >= 0x20 && b <= 0x2f)) {
            sequence = Sequence::Text;
        }
        return true;
    case Sequence::Csi:
        if (b == 0x1b) {
            sequence = Sequence::Escape;
            return true;
        }
        if (cancel || (b >= 0x40 && b <= 0x7e)) {
            sequence = Sequence::Text; // cancelled, or its final byte
            return true;
        }
        if (b == ';' || b == ':') {
            ++separators;
            digits = 0;
        }
        // A count of billions (ESC [ 2000000000 b repeats a character that often) would hold
        // the window in libvterm: an argument keeps at most kMostDigits digits.
        if (b >= '0' && b <= '9' && ++digits > kMostDigits)
            return false;
        if (b >= 0x30 && b <= 0x3f)
            return separators < kMostArguments; // an argument past the limit: left out
        return true; // an intermediate byte, or a control the sequence goes on after
    }
    return true;
}

void TerminalScreen::TakeCharacters(const char* bytes, size_t count, std::string& out) {
    static constexpr char kReplacement[] = "\xef\xbf\xbd";
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        if (pendingNeeds > 0) {
            if (b >= nextLow && b <= nextHigh) {
                pending += char(b);
                nextLow = 0x80, nextHigh = 0xbf;
                if (--pendingNeeds == 0) {
                    out += pending;
                    pending.clear();
                }
                continue;
            }
            // Broken off: what came of it shows as one mark, and this byte begins anew.
            out += kReplacement;
            pending.clear();
            pendingNeeds = 0;
            nextLow = 0x80, nextHigh = 0xbf;
        }
        if (b < 0x80) {
            out += char(b);
        } else if (b >= 0xc2 && b <= 0xf4) {
            pending = char(b);
            pendingNeeds = b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
            // The second byte's range rules out overlong forms, surrogates and past U+10FFFF.
            nextLow = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
            nextHigh = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
        } else {
            out += kReplacement;
        }
    }
}

void TerminalScreen::Resize(int newRows, int newColumns) {
    newRows = std::max(1, newRows);
    newColumns = std::max(kFewestColumns, newColumns);
    if (newRows == rows && newColumns == columns)
        return;
    // libvterm 0.1.4 keeps a scrolling region, the margins and a saved cursor that no longer
    // fit a smaller screen, and writes out of its rows when they are used: they are made the
    // whole screen, and the cursor (on the screen still) is saved anew. A sequence the board
    // was in the middle of is cancelled first (CAN), so that none of this lands inside it.
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &at);
    static constexpr char kWholeScreen[] = "\x18\x1b[r\x1b[s";
    vterm_input_write(vt, kWholeScreen, sizeof kWholeScreen - 1);
    sequence = Sequence::Text;
    pending.clear();
    pendingNeeds = 0;
    nextLow = 0x80, nextHigh = 0xbf;
    rows = newRows;
    columns = newColumns;
    vterm_set_size(vt, rows, columns);
    const QByteArray back = QByteArray("\x1b[") +
                            QByteArray::number(std::clamp(at.row, 0, rows - 1) + 1) + ';' +
                            QByteArray::number(std::clamp(at.col, 0, columns - 1) + 1) +
                            "H\x1b"
                            "7";
    vterm_input_write(vt, back.constData(), size_t(back.size()));
    changed = true;
}

void TerminalScreen::Reset() {
    vterm_screen_reset(screen, 1);
    pending.clear();
    pendingNeeds = 0;
    nextLow = 0x80, nextHigh = 0xbf;
    sequence = Sequence::Text;
    alternate = false;
    cursor = Cursor();
    changed = true;
}

TerminalRow TerminalScreen::Row(int row) const {
    std::vector<VTermScreenCell> cells(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column)
        vterm_screen_get_cell(screen, VTermPos{row, column}, &cells[size_t(column)]);
    return RowOf(cells.data(), columns);
}

TerminalRow TerminalScreen::RowOf(const void* given, int count) const {
    const auto* cells = static_cast<const VTermScreenCell*>(given);
    TerminalRow out;
    out.text.reserve(count);
    CellStyle::Style current = 0;
    qsizetype kept = 0; // the text up to the last cell that shows anything
    for (int i = 0; i < count; ++i) {
        const VTermScreenCell& cell = cells[i];
        if (cell.chars[0] == kWideRest)
            continue;
        CellStyle::Style style = CellStyle::Style(ColourNumber(screen, cell.fg, true));
        if (cell.attrs.bold)
            style |= CellStyle::kBold;
        style = CellStyle::WithBackground(style, ColourNumber(screen, cell.bg, false));
        if (cell.attrs.reverse)
            style |= CellStyle::kReverse;
        if (cell.attrs.underline)
            style |= CellStyle::kUnderline;
        if (style != current || out.text.isEmpty()) {
            if (style != current || style != 0) {
                if (!out.styles.isEmpty() && out.styles.last().index == out.text.size())
                    out.styles.last().style = style;
                else
                    out.styles.append({out.text.size(), style});
            }
            current = style;
        }
        if (cell.chars[0] == 0) {
            out.text += QLatin1Char(' ');
        } else {
            for (int c = 0; c < VTERM_MAX_CHARS_PER_CELL && cell.chars[c] != 0; ++c)
                out.text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cell.chars[c]), 1);
        }
        // A blank shows nothing but where it has a ground of its own or a line under it.
        const bool blank = cell.chars[0] == 0 || cell.chars[0] == ' ';
        if (!blank ||
            (style & (CellStyle::kBackgroundMask | CellStyle::kReverse | CellStyle::kUnderline)))
            kept = out.text.size();
    }
    out.text.truncate(kept);
    while (!out.styles.isEmpty() && out.styles.last().index >= kept)
        out.styles.removeLast();
    // All in the pane's own look: no styles.
    if (out.styles.size() == 1 && out.styles.first().style == 0)
        out.styles.clear();
    return out;
}

TerminalScreen::Cursor TerminalScreen::CursorAt() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    Cursor at = cursor;
    at.row = std::clamp(pos.row, 0, rows - 1);
    at.column = std::clamp(pos.col, 0, columns - 1);
    return at;
}

std::deque<TerminalRow> TerminalScreen::TakeScrolledOff() {
    return std::exchange(scrolledOff, {});
}

void TerminalScreen::Type(TerminalKey key, int modifiers) {
    static constexpr VTermKey kKeys[] = {
        VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,   VTERM_KEY_UP,
        VTERM_KEY_DOWN,  VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_INS,      VTERM_KEY_DEL,
        VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
    };
    const int index = int(key);
    const VTermKey vtermKey = index < int(std::size(kKeys))
                                  ? kKeys[index]
                                  : VTermKey(VTERM_KEY_FUNCTION(index - int(TerminalKey::F1) + 1));
    vterm_keyboard_key(vt, vtermKey, ModifiersOf(modifiers));
}

void TerminalScreen::Type(char32_t character, int modifiers) {
    // Ctrl with a letter or one of @ [ \ ] ^ _ ? and Space is the control byte a terminal has
    // always sent for it (libvterm would send a CSI u sequence for the signs, which a board's
    // shell does not read); Alt puts ESC before it.
    const char32_t c = character;
    if ((modifiers & kControl) &&
        (c == ' ' || c == '?' || (c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'))) {
        char bytes[2] = {'\x1b', char(c == '?' ? 0x7f : c == ' ' ? 0 : (c & 0x1f))};
        const bool alt = modifiers & kAlt;
        if (listener)
            listener->Answer(alt ? bytes : bytes + 1, alt ? 2 : 1);
        return;
    }
    vterm_keyboard_unichar(vt, uint32_t(character), ModifiersOf(modifiers));
}

void TerminalScreen::Paste(const QString& text) {
    vterm_keyboard_start_paste(vt);
    const QByteArray bytes = text.toUtf8();
    if (listener && !bytes.isEmpty())
        listener->Answer(bytes.constData(), size_t(bytes.size()));
    vterm_keyboard_end_paste(vt);
}
