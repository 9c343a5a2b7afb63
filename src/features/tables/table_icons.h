#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The table screen's pictograms, drawn with QPainter like the shared ones,
// so the floor plan needs no icon font.
class TableIcons
{
public:
    enum class Shape {
        Table,
        Ring,
        People,
        Clock,
        PersonSearch,
        Search,
        Refresh,
        More,
        Open,
        Join,
        Move,
        Merge,
        Split,
        Clear,
        Check
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
};
