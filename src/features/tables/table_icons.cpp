/*
 * Draws the table screen's pictograms as strokes, either with a few QPainter calls of its own or
 * by handing over to a shared glyph. An icon request asks for a pixmap at each pixel ratio it is
 * given, the pixmap sets up a stroke canvas in the wanted size and colour, and the shape is
 * painted on that. The coordinates are the same whatever the size.
 */
#include "features/tables/table_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawTableShape(QPainter &p, TableIcons::Shape shape)
{
    using Shape = TableIcons::Shape;
    // There is no default case, so a Shape added to the enum without a case here gives a blank
    // picture.
    switch (shape) {
    case Shape::Table:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Table);
        break;
    case Shape::Ring:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        break;
    case Shape::People:
        QivIcons::drawGlyph(p, QivIcons::Glyph::People);
        break;
    case Shape::Clock:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Clock);
        break;
    case Shape::PersonSearch:
        QivIcons::drawGlyph(p, QivIcons::Glyph::PersonSearch);
        break;
    case Shape::Search:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Search);
        break;
    case Shape::Refresh: {
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc
        // starts at 60 degrees and sweeps 280, ending at 340, which leaves an 80 degree gap at the
        // right for the arrow head.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(15.5, 3);
        head.lineTo(16.5, 6.5);
        head.lineTo(13, 7.5);
        p.drawPath(head);
        break;
    }
    case Shape::More:
        for (int y : { 6, 12, 18 })
            p.drawEllipse(QPointF(12, y), 1.2, 1.2);
        break;
    case Shape::Open:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Note);
        break;
    case Shape::Join:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Plus);
        break;
    case Shape::Move:
        p.drawLine(QPointF(4, 12), QPointF(19, 12));
        p.drawLine(QPointF(14, 7), QPointF(19, 12));
        p.drawLine(QPointF(14, 17), QPointF(19, 12));
        break;
    case Shape::Merge:
        // Two strokes meet at (12, 12) and go on as one; Split below is the reverse, one stroke
        // forking at (11, 12).
        p.drawLine(QPointF(5, 5), QPointF(12, 12));
        p.drawLine(QPointF(5, 19), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(20, 12));
        break;
    case Shape::Split:
        p.drawLine(QPointF(4, 12), QPointF(11, 12));
        p.drawLine(QPointF(11, 12), QPointF(19, 5));
        p.drawLine(QPointF(11, 12), QPointF(19, 19));
        break;
    case Shape::Clear:
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawRoundedRect(QRectF(7, 7, 10, 13), 1.5, 1.5);
        p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
        break;
    case Shape::Check:
        p.drawLine(QPointF(5, 12.5), QPointF(10, 17.5));
        p.drawLine(QPointF(10, 17.5), QPointF(19.5, 7));
        break;
    }
}

} // namespace

QPixmap TableIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::strokeCanvas(size, devicePixelRatio, color, [&](QPainter &p) { drawTableShape(p, shape); });
}

QIcon TableIcons::icon(Shape shape, const QColor &color, int size)
{
    return QivIcons::iconAtBothDensities([&](qreal ratio) { return pixmap(shape, color, size, ratio); });
}
