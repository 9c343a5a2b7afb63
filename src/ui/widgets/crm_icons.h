#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The customer and loyalty dialogs' pictograms, drawn with QPainter on a
// 24 x 24 grid like the other icon sets, so they need no icon font.
class CrmIcons
{
public:
    enum class Shape {
        People,
        Person,
        PersonSearch,
        Search,
        Add,
        Pencil,
        Clock,
        CheckCircle,
        Check,
        Close,
        Star,
        Cake,
        Calendar,
        Receipt,
        Note,
        Bin,
        Bag,
        Repeat,
        Gift,
        Percent,
        Lock,
        Block,
        Food,
        EmptyBox,
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
};
