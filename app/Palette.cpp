// SPDX-License-Identifier: GPL-3.0-or-later
// Sets palette roles of a widget to one colour in every state.
#include "Palette.h"

#include <QWidget>

void SetRoleColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                   const QColor& colour) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : roles)
            palette.setColor(group, role, colour);
    widget->setPalette(palette);
}
