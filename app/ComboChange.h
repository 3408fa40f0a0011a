// SPDX-License-Identifier: GPL-3.0-or-later
// What counts as the user changing a combo box: a pick from its list, or an edit of its text.
#pragma once

#include <functional>

class QComboBox;
class QObject;
class QTimer;

// Runs `handler` once for each pick from the box's list and once for each edit of its text,
// never when code sets the box. While the user types, the box selects the entry with exactly
// the text shown, or none: whoever reads its selection reads what it shows, and the box does
// not re-pick that entry as a change when the user presses Enter or leaves it.
// With `typingPauseMs`, an edit of the text runs it once the typing has paused that long (a
// baud rate typed digit by digit is one change); a pick from the list runs it at once instead
// of an edit still pending. Enter or leaving the box changes nothing (see above).
// Gives the timer that waits for the pause (null without one): whoever acts on all the boxes
// at once (a switch ON or OFF) stops it, so the typed value does not act a second time.
QTimer* OnUserChange(QComboBox* box, QObject* context, std::function<void()> handler,
                     int typingPauseMs = 0);
