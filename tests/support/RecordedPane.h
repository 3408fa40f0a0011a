// SPDX-License-Identifier: GPL-3.0-or-later
// A pane as a receive stream sees it: the text it was given, and its two answers back.
#pragma once

#include "StreamOutput.h"

#include <QString>

struct RecordedPane : StreamOutput {
    QString text;
    void SetArrivalTime(qint64) override {}
    bool IsEmpty() const override { return text.isEmpty(); }
    void StartNewLine(const QString& line, bool) override {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        text += line;
    }
    void ContinueLastLine(const QString& more, bool) override { text += more; }
    bool ReplaceTail(const QString& old, const QString& now, bool) override {
        if (!text.endsWith(old))
            return false;
        text.chop(old.size());
        text += now;
        return true;
    }
    void Clear() override { text.clear(); }
};
