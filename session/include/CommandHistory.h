// SPDX-License-Identifier: GPL-3.0-or-later
// The commands sent from the command field, newest last, for Up and Down to recall as a
// shell's history does; kept between runs.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class CommandHistory {
  public:
    // Commands kept at most; the oldest leave first.
    static constexpr int kKept = 100;

    // A command sent: the newest, unless it is the newest already. Browsing ends.
    void Add(const QString& command);
    // Up: the command before the one recalled last (the newest first), the field's text kept
    // to come back to; nothing at the oldest or with no history.
    std::optional<QString> Older(const QString& fieldText);
    // Down: the command after the one recalled last, then the field's text as it was before
    // Up; nothing when not browsing.
    std::optional<QString> Newer();

    const QStringList& Commands() const { return commands; }
    void SetCommands(QStringList kept);

  private:
    QStringList commands;
    qsizetype at = -1; // the command recalled, while browsing
    QString draft;     // the field's text when browsing began
};
