// SPDX-License-Identifier: GPL-3.0-or-later
// ViewFollow: three values and the moves between them.
#include "ViewFollow.h"

bool ViewFollow::BeforeAdding(int value, int maximum) {
    // With no Hold noted (-1) or the value unmoved since, the earlier answer stands; a move to 90
    // of 100 ends following.
    if (leftAt >= 0 && value != leftAt)
        following = value >= maximum;
    return following;
}

void ViewFollow::Hold(int value, int maximum) {
    // A second Hold finds following already false, so followAfterHold carries the wish over.
    followAfterHold = (following || followAfterHold) && value >= maximum;
    following = false;
    leftAt = value;
}

void ViewFollow::Release(int value) {
    if (followAfterHold && value == leftAt)
        following = true;
    followAfterHold = false;
}

void ViewFollow::Reset() {
    following = true;
    followAfterHold = false;
    leftAt = -1;
}
