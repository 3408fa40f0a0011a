// SPDX-License-Identifier: GPL-3.0-or-later
// CommandHistory: a list and a place in it.
#include "CommandHistory.h"

// Steps through past commands by an index, -1 while not browsing; Add and SetCommands both end the
// browsing.
void CommandHistory::Add(const QString& command) {
    at = -1;
    if (command.isEmpty() || (!commands.isEmpty() && commands.last() == command))
        return;
    commands.append(command);
    while (commands.size() > kKept)
        commands.removeFirst();
}

std::optional<QString> CommandHistory::Older(const QString& fieldText) {
    if (commands.isEmpty() || at == 0)
        return std::nullopt;
    if (at < 0) {
        draft = fieldText;
        at = commands.size();
    }
    // The first step lands on the newest: with 3 commands, at goes from 3 to 2.
    return commands[--at];
}

std::optional<QString> CommandHistory::Newer() {
    if (at < 0)
        return std::nullopt;
    // Past the newest command, the draft Older saved comes back and browsing ends.
    if (++at < commands.size())
        return commands[at];
    at = -1;
    return draft;
}

void CommandHistory::SetCommands(QStringList kept) {
    commands = std::move(kept);
    while (commands.size() > kKept)
        commands.removeFirst();
    at = -1;
}
