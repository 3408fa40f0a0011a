// SPDX-License-Identifier: GPL-3.0-or-later
// What sends through a port's session besides the commands typed: a file on its way, a
// repeated command; a script or a rule next. The session asks each at every pass, in its order.
#pragma once

// The window's thread, in a pass; nothing here may wait.
class SendSource {
  public:
    virtual ~SendSource() = default;
    // One pass: `lineFree` says the port takes a write now (CanSend, and nothing before this
    // source wrote in this pass). True when this source wrote.
    virtual bool Step(bool lineFree) = 0;
    // Nothing after this source goes while it holds the line: no command lands between two
    // pieces of a file.
    virtual bool HoldsLine() const { return false; }
};
