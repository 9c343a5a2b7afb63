#pragma once

#include "services/settings/settings_menu.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The settings menu's pictures, drawn in outline on the shared 24-unit grid.
class SettingsIcons
{
public:
    SettingsIcons() = delete;

    static QPixmap pixmap(SettingsMenu::Icon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(SettingsMenu::Icon icon, const QColor &color, int size);
};
