// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the pane's view follows its end as text comes, apart from the scroll bar that shows
// it: values in, decisions out, so that the rules are tested with no widget.
#pragma once

// Positions are the scroll bar's: 0 at the top, `maximum` at the end. Any thread that owns it;
// nothing here waits.
class ViewFollow {
  public:
    // New text scrolls into view.
    bool Following() const { return following; }
    // Before text is added with the view at `value`: a view moved away from where the last
    // addition left it (the user scrolled, a match was shown) follows again only at the end.
    // Whether the view is to go to the new end.
    bool BeforeAdding(int value, int maximum);
    // After the addition, the view stands at `value`.
    void Added(int value) { leftAt = value; }
    // The view stays where it is while text comes (a match found at the end would scroll away).
    void Hold(int value, int maximum);
    // Where the view was following at the end when held, and is still where it was left, it
    // follows again; one held further up, or moved since, stays.
    void Release(int value);
    // Taken to the end by the user (Ctrl+End): it follows again.
    void ToEnd() { following = true; }
    // The pane was emptied: it follows, as at the start.
    void Reset();

  private:
    bool following = true;
    bool followAfterHold = false; // Hold found the view following at the end
    int leftAt = -1;              // where the last addition left the view; -1: none since Reset
};
