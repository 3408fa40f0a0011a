// SPDX-License-Identifier: GPL-3.0-or-later
// A listener of the pane that keeps the text it hears, as a text log would follow it.
#pragma once

#include "PaneListener.h"

#include <QString>

struct HeardText : PaneListener {
    QString text;
    void Added(const QString& added, qint64) override { text += added; }
    void Replaced(const QString& old, const QString& now) override {
        text.chop(old.size());
        text += now;
    }
    void Cleared() override { text.clear(); }
};
