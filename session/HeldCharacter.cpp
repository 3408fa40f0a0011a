// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the start of a cut character, and takes its marks back when the rest comes.
#include "HeldCharacter.h"

#include "LocaleCodec.h"

#include <utility>

HeldCharacter::Joined HeldCharacter::Join(const QByteArray& built) {
    Joined joined;
    if (built.isEmpty())
        return joined;
    QByteArray rest = built;
    if (!shownCut.isEmpty()) {
        const QByteArray cut = std::exchange(shownCut, QByteArray());
        const QString marks = std::exchange(shownMarks, QString());
        // The fewest bytes after the cut that decide it: it completes, or turns out broken.
        for (qsizetype used = 1; used <= rest.size(); ++used) {
            const QByteArray whole = cut + rest.first(used);
            const qsizetype open = LocaleCodec::IncompleteTail(whole);
            if (open == whole.size()) {
                if (used < rest.size())
                    continue;
                // Still the start of a character: show it as it stands, still to be completed.
                shownCut = whole;
                shownMarks = LocaleCodec::ToQString(whole);
                joined.takeBack = marks;
                joined.completed = shownMarks;
                return joined;
            }
            if (open == 0 && LocaleCodec::IsValid(whole, LocaleCodec::CharsetName())) {
                joined.takeBack = marks;
                joined.completed = LocaleCodec::ToQString(whole);
                rest.remove(0, used);
            }
            break; // otherwise the marks were right: the bytes after them are shown as usual
        }
    }
    QByteArray whole = std::exchange(held, QByteArray()) + rest;
    held = whole.right(LocaleCodec::IncompleteTail(whole));
    whole.chop(held.size());
    joined.text = LocaleCodec::ToQString(whole);
    return joined;
}

QString HeldCharacter::Release(bool final) {
    if (held.isEmpty())
        return {};
    const QString marks = LocaleCodec::ToQString(held);
    shownCut = final ? QByteArray() : held;
    shownMarks = final ? QString() : marks;
    held.clear();
    return marks;
}

void HeldCharacter::EndText() {
    shownCut.clear();
    shownMarks.clear();
}

void HeldCharacter::Drop() {
    held.clear();
    EndText();
}
