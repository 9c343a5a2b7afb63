#pragma once

#include "services/reports/reports_menu.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The reports menu's pictures, drawn in outline on the shared 24-unit grid.
class ReportMenuIcons
{
public:
    ReportMenuIcons() = delete;

    static QPixmap pixmap(ReportsMenu::Icon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(ReportsMenu::Icon icon, const QColor &color, int size);
    // The three dots of the "Lainnya" group and the tiles' chevron.
    static QIcon moreDots(const QColor &color, int size);
    static QIcon chevron(const QColor &color, int size);
    static QColor accent(ReportsMenu::Accent accent);
};
