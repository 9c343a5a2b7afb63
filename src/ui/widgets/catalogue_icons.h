#pragma once

#include <QColor>
#include <QIcon>

// The catalogue pages' pictures, drawn in outline on the shared 24-unit grid.
class CatalogueIcons
{
public:
    enum class Shape { Bin, Pencil, Plus, Refresh, Search, Chevron, AddPhoto, Box, Info, PlusCircle, Egg, Close };

    CatalogueIcons() = delete;

    static QIcon icon(Shape shape, const QColor &color, int size);
    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 1.0);
};
