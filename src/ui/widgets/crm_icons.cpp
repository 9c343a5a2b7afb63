/*
 * Draws the customer and loyalty pictograms on a 24-unit grid. pixmap() has
 * QivIcons::strokeCanvas() set up the painter and then runs drawCrmShape(), which either draws the
 * strokes itself or passes a shared glyph to QivIcons::drawGlyph(). icon() goes through pixmap()
 * once for each pixel ratio requested. The filled shapes read their colour from the pen the
 * painter arrives with, so that pen has to be set first.
 */
#include "ui/widgets/crm_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Walks ten corners around (12, 12.5), alternating between an outer radius of 9.5 and an inner one
// of 4.2, and fills the result with the pen's colour.
void drawCrmStar(QPainter &p)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 9.5 : 4.2;
        // Starts straight up, as y grows downwards, and advances 36 degrees a corner. Corner 0 is
        // the tip at (12, 3); corner 1 is the notch at about (14.5, 9.1).
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setBrush(p.pen().color());
    p.drawPath(star);
}

void drawCrmShape(QPainter &p, CrmIcons::Shape shape)
{
    using Shape = CrmIcons::Shape;
    // Each enumerator is handled and there is no default, so a shape added to the enum draws
    // nothing until it has a case here.
    switch (shape) {
    case Shape::People:
        QivIcons::drawGlyph(p, QivIcons::Glyph::People);
        break;
    case Shape::Person:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Person);
        break;
    case Shape::PersonSearch:
        QivIcons::drawGlyph(p, QivIcons::Glyph::PersonSearch);
        break;
    case Shape::Search:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Search);
        break;
    case Shape::Add:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Plus);
        break;
    case Shape::Pencil:
        p.drawLine(QPointF(5, 19), QPointF(6, 15));
        p.drawLine(QPointF(6, 15), QPointF(16, 5));
        p.drawLine(QPointF(16, 5), QPointF(19, 8));
        p.drawLine(QPointF(19, 8), QPointF(9, 18));
        p.drawLine(QPointF(9, 18), QPointF(5, 19));
        break;
    case Shape::Clock:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Clock);
        break;
    case Shape::CheckCircle:
        // The brush has to copy the pen's colour before the pen is replaced. The tick is then
        // drawn last and in white, whatever colour was asked for, so that it stands out on the
        // filled disc.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(QivIcons::strokePen(Qt::white, 2.2));
        p.drawPolyline(QPolygonF({ QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9) }));
        break;
    case Shape::Check:
        p.drawPolyline(QPolygonF({ QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7) }));
        break;
    case Shape::Close:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Close);
        break;
    case Shape::Star:
        drawCrmStar(p);
        break;
    case Shape::Cake:
        p.drawRoundedRect(QRectF(4, 12, 16, 8), 1.5, 1.5);
        p.drawLine(QPointF(4, 15.5), QPointF(20, 15.5));
        p.drawLine(QPointF(12, 8), QPointF(12, 12));
        p.drawEllipse(QPointF(12, 6), 1.2, 1.5);
        break;
    case Shape::Calendar:
        p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        break;
    case Shape::Receipt:
        // The sides and top are one open line; the zigzag that follows joins its two ends at (6,
        // 21) and (18, 21) as the torn lower edge.
        p.drawPolyline(QPolygonF({ QPointF(6, 21), QPointF(6, 3), QPointF(18, 3), QPointF(18, 21) }));
        p.drawPolyline(QPolygonF({ QPointF(6, 21), QPointF(8, 19.5), QPointF(10, 21), QPointF(12, 19.5),
            QPointF(14, 21), QPointF(16, 19.5), QPointF(18, 21) }));
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        break;
    case Shape::Note:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Note);
        break;
    case Shape::Bin:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({ QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5) }));
        p.drawPolyline(QPolygonF({ QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5) }));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Shape::Bag:
        p.drawRoundedRect(QRectF(4.5, 8, 15, 12.5), 2, 2);
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse: the
        // handle, ending at y = 7.5 just above the bag.
        p.drawArc(QRectF(8.5, 3.5, 7, 8), 0, 180 * 16);
        break;
    case Shape::Repeat:
        // Two arcs of 150 degrees, starting at 30 and 210, leave a gap of 30 degrees before each
        // start. The arrow heads have their corners at those starts, near (18.5, 8.3) and (5.5,
        // 15.7).
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({ QPointF(17, 4.5), QPointF(18.5, 8.3), QPointF(14.7, 8.8) }));
        p.drawPolyline(QPolygonF({ QPointF(7, 19.5), QPointF(5.5, 15.7), QPointF(9.3, 15.2) }));
        break;
    case Shape::Gift:
        p.drawRect(QRectF(4, 9, 16, 4));
        p.drawRect(QRectF(5.5, 13, 13, 7.5));
        p.drawLine(QPointF(12, 9), QPointF(12, 20.5));
        // The two loops of the bow mirror each other and meet at (12, 7). The left one runs from
        // there round to its lowest point; the right one starts at its lowest point and ends
        // there. Each leaves open the lower quarter that faces the ribbon.
        p.drawArc(QRectF(7, 4.5, 5, 5), 0, 270 * 16);
        p.drawArc(QRectF(12, 4.5, 5, 5), -90 * 16, 270 * 16);
        break;
    case Shape::Percent:
        p.drawLine(QPointF(18, 5.5), QPointF(6, 18.5));
        p.drawEllipse(QPointF(7.5, 7.5), 2.3, 2.3);
        p.drawEllipse(QPointF(16.5, 16.5), 2.3, 2.3);
        break;
    case Shape::Lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        // The half ellipse ends at y = 9.5, so two short lines carry the shackle down to the body
        // at 10.5.
        p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
        p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
        break;
    case Shape::Block:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // The ends lie about 8.49 from the centre, so the bar just reaches the circle of radius
        // 8.5.
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        break;
    case Shape::Food:
        p.drawLine(QPointF(7, 3.5), QPointF(7, 20.5));
        // The lower half of the ellipse forms the curve of the fork, crossing the handle at y =
        // 11.
        p.drawArc(QRectF(4, 2, 6, 9), 180 * 16, 180 * 16);
        p.drawLine(QPointF(16, 20.5), QPointF(16, 3.5));
        // The negative sweep runs clockwise from the top, which gives the right half only: the
        // blade bulges away from the handle at x = 16 and returns to it at y = 14.5.
        p.drawArc(QRectF(13, 3.5, 6, 11), 90 * 16, -180 * 16);
        break;
    case Shape::EmptyBox:
        p.drawPolyline(QPolygonF({ QPointF(3.5, 9), QPointF(12, 4.5), QPointF(20.5, 9), QPointF(20.5, 17),
            QPointF(12, 21), QPointF(3.5, 17), QPointF(3.5, 9) }));
        p.drawPolyline(QPolygonF({ QPointF(3.5, 9), QPointF(12, 13), QPointF(20.5, 9) }));
        p.drawLine(QPointF(12, 13), QPointF(12, 21));
        break;
    }
}

} // namespace

QPixmap CrmIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::strokeCanvas(size, devicePixelRatio, color, [&](QPainter &p) { drawCrmShape(p, shape); });
}

QIcon CrmIcons::icon(Shape shape, const QColor &color, int size)
{
    // The ratio is passed on explicitly, so the default of 2 in pixmap() plays no part here.
    return QivIcons::iconAtBothDensities([&](qreal ratio) { return pixmap(shape, color, size, ratio); });
}
