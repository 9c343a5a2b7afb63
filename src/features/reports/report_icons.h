#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The outline icons of the report views, drawn on the till's 24-unit grid.
class ReportIcons
{
public:
    static QIcon filter(const QColor &colour, int size);
    static QIcon refresh(const QColor &colour, int size);
    static QPixmap hourglass(const QColor &colour, int size, qreal ratio);
    static QPixmap cloudOff(const QColor &colour, int size, qreal ratio);
};
