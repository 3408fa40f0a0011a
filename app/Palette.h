// SPDX-License-Identifier: GPL-3.0-or-later
// Colouring a widget: the same colour for some roles in every state of its palette.
#pragma once

#include <QColor>
#include <QPalette>
#include <initializer_list>

class QWidget;

// Sets `roles` to `colour` for the active, inactive and disabled states alike.
void SetRoleColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                   const QColor& colour);
