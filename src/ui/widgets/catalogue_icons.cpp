/*
 * Draws the catalogue pictures as strokes in a 24-unit coordinate system and hands them out as
 * pixmaps or icons. icon() calls pixmap() for each density it is asked for, and pixmap() lets
 * QivIcons::strokeCanvas() prepare the painter before drawCatalogueShape() puts the strokes on it.
 * Shapes shared with other sets are passed on to QivIcons::drawGlyph().
 */
#include "ui/widgets/catalogue_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawCatalogueShape(QPainter &p, CatalogueIcons::Shape shape)
{
    using Shape = CatalogueIcons::Shape;
    // Each enumerator has a case and there is no default, so a new shape needs its own case here
    // or it comes out blank.
    switch (shape) {
    case Shape::Bin:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        p.drawRoundedRect(QRectF(6, 6, 12, 15), 2, 2);
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Shape::Pencil: {
        // The outline is one closed path, so its corners are joined; the extra line afterwards
        // marks off the blunt end at the upper right.
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(5, 15);
        path.lineTo(16, 4);
        path.lineTo(20, 8);
        path.lineTo(9, 19);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
        break;
    }
    case Shape::Plus:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Plus);
        break;
    case Shape::Refresh:
        // The arc starts at 30 degrees and sweeps 300 counter-clockwise, which leaves a gap of 60
        // degrees on the right. Its start lies near (18.1, 8.5), where the two short lines meet as
        // the arrow head.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
        p.drawLine(QPointF(18, 4), QPointF(18.5, 8.5));
        p.drawLine(QPointF(18.5, 8.5), QPointF(14, 8.5));
        break;
    case Shape::Search:
        p.drawEllipse(QRectF(4, 4, 12, 12));
        // The handle begins just outside the lens: the circle has its centre at (10, 10) and
        // radius 6, and (14.5, 14.5) is about 6.4 away.
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Shape::Chevron:
        p.drawLine(QPointF(9, 6), QPointF(15, 12));
        p.drawLine(QPointF(15, 12), QPointF(9, 18));
        break;
    case Shape::AddPhoto:
        p.drawRoundedRect(QRectF(3, 6, 16, 13), 2, 2);
        p.drawEllipse(QRectF(7.5, 9, 7, 7));
        p.drawLine(QPointF(20, 2), QPointF(20, 8));
        p.drawLine(QPointF(17, 5), QPointF(23, 5));
        break;
    case Shape::Box:
        p.drawRect(QRectF(4, 8, 16, 12));
        p.drawLine(QPointF(3, 8), QPointF(21, 8));
        p.drawLine(QPointF(5, 4), QPointF(19, 4));
        p.drawLine(QPointF(5, 4), QPointF(3, 8));
        p.drawLine(QPointF(19, 4), QPointF(21, 8));
        p.drawLine(QPointF(10, 12), QPointF(14, 12));
        break;
    case Shape::Info:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        // A single point gives a dot as wide as the pen.
        p.drawPoint(QPointF(12, 7.5));
        break;
    case Shape::PlusCircle:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case Shape::Egg:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Egg);
        break;
    case Shape::Close:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Close);
        break;
    }
}

} // namespace

QPixmap CatalogueIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::strokeCanvas(
        size, devicePixelRatio, color, [shape](QPainter &p) { drawCatalogueShape(p, shape); });
}

QIcon CatalogueIcons::icon(Shape shape, const QColor &color, int size)
{
    return QivIcons::iconAtBothDensities([=](qreal ratio) { return pixmap(shape, color, size, ratio); });
}
