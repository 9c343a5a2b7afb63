#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The selling screen's own pictograms, drawn with QPainter on a 24 x 24 grid
// like the shared ones, so they need no icon font.
class PosIcons
{
public:
    enum class Shape {
        Search,
        Clear,
        Scan,
        Inventory,
        ViewList,
        GridSmall,
        GridTiles,
        GridRows,
        Category,
        Plus,
        Cart,
        Refresh,
        Food,
        SearchOff,
        Error,
        Delete,
        Info,
        CheckCircle,
        Check,
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
    static void paint(QPainter &painter, Shape shape, const QColor &color, const QRectF &box);
};
