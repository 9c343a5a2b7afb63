#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms of the billing screens, drawn with QPainter like the
// shell's so they need no icon font.
class BillingIcons
{
public:
    enum class Shape { Screen, ScreenOff, Play, Hourglass, Flash };

    static QPixmap pixmap(Shape shape, const QColor &color, int size);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
};
