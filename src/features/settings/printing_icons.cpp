/*
 * Draws a set of small outline pictures with plain QPainter strokes and hands them out as single
 * pixmaps or as icons. An icon request passes a callback to the shared icon helper, which calls
 * back into pixmap() with a pixel ratio; pixmap() in turn passes drawShape() to the shared stroke
 * canvas. Nothing is kept between calls, so a picture depends only on its shape, colour, size and
 * ratio.
 */
#include "features/settings/printing_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Sets no pen, brush or scale of its own: the strokes rely on the painter as the caller prepared
// it. The switch has no default, so a Shape added to the enum without a case here draws nothing
// and yields a picture without strokes.
void drawShape(QPainter &p, PrintingIcons::Shape shape)
{
    using S = PrintingIcons::Shape;
    switch (shape) {
    case S::Till:
        p.drawRoundedRect(QRectF(3, 10, 18, 10), 2, 2);
        p.drawRect(QRectF(6, 4, 10, 6));
        p.drawLine(QPointF(7, 14), QPointF(17, 14));
        return;
    case S::KnifeFork:
    case S::Restaurant:
        p.drawLine(QPointF(7, 3), QPointF(7, 21));
        p.drawLine(QPointF(4, 3), QPointF(4, 8));
        p.drawLine(QPointF(10, 3), QPointF(10, 8));
        // QPainter takes angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 and sweeping 180 gives the lower half of the ellipse, from (4, 7.5)
        // through (7, 11) to (10, 7.5), which joins the two outer tines to the handle.
        p.drawArc(QRectF(4, 4, 6, 7), 180 * 16, 180 * 16);
        p.drawLine(QPointF(17, 3), QPointF(17, 21));
        // From 90 degrees over 180 this is the left half only, so the blade bulges out from the
        // straight line at x = 17 and meets it at y = 3 and y = 13.
        p.drawArc(QRectF(14, 3, 6, 10), 90 * 16, 180 * 16);
        return;
    case S::Cocktail:
        p.drawLine(QPointF(4, 4), QPointF(20, 4));
        p.drawLine(QPointF(4, 4), QPointF(12, 13));
        p.drawLine(QPointF(20, 4), QPointF(12, 13));
        p.drawLine(QPointF(12, 13), QPointF(12, 20));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
        return;
    case S::Checklist:
        p.drawPolyline(QPolygonF({ QPointF(3, 6), QPointF(5, 8), QPointF(8, 4) }));
        p.drawPolyline(QPolygonF({ QPointF(3, 15), QPointF(5, 17), QPointF(8, 13) }));
        p.drawLine(QPointF(11, 6), QPointF(21, 6));
        p.drawLine(QPointF(11, 15), QPointF(21, 15));
        return;
    case S::Tag:
        p.drawPolygon(QPolygonF({ QPointF(3, 3), QPointF(12, 3), QPointF(21, 12), QPointF(12, 21), QPointF(3, 12) }));
        p.drawEllipse(QPointF(7.5, 7.5), 1.2, 1.2);
        return;
    case S::Printer:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Printer);
        return;
    case S::Wifi:
        // Both arcs sweep the quarter from 45 to 135 degrees around the same centre (12, 15), with
        // radii 10 and 6, so they stay parallel.
        p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 9, 12, 12), 45 * 16, 90 * 16);
        p.drawEllipse(QPointF(12, 18), 1, 1);
        return;
    case S::Usb:
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawPolyline(QPolygonF({ QPointF(12, 15), QPointF(6, 11), QPointF(6, 8) }));
        p.drawPolyline(QPolygonF({ QPointF(12, 13), QPointF(18, 9), QPointF(18, 7) }));
        p.drawEllipse(QPointF(12, 20), 1.5, 1.5);
        return;
    case S::Bluetooth:
        // One unbroken stroke: the two diagonals cross on the left, and the step from (12, 21) to
        // (12, 3) is the upright.
        p.drawPolyline(QPolygonF(
            { QPointF(6, 7), QPointF(17, 16), QPointF(12, 21), QPointF(12, 3), QPointF(17, 8), QPointF(6, 17) }));
        return;
    case S::Link:
        p.drawRoundedRect(QRectF(2, 8, 11, 8), 4, 4);
        p.drawRoundedRect(QRectF(11, 8, 11, 8), 4, 4);
        return;
    case S::LinkOff:
        // The halves stop at x = 11 and resume at x = 13, whereas the joined link overlaps over
        // that same span.
        p.drawRoundedRect(QRectF(2, 8, 9, 8), 4, 4);
        p.drawRoundedRect(QRectF(13, 8, 9, 8), 4, 4);
        p.drawLine(QPointF(4, 3), QPointF(20, 21));
        return;
    case S::Gear:
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawEllipse(QPointF(12, 12), 8, 8);
        // Each tooth is the same upward line turned by another 45 degrees about the centre; at i =
        // 2 it points right, from (20, 12) to (22.5, 12). Without save and restore the shifts and
        // turns would add up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -8), QPointF(0, -10.5));
            p.restore();
        }
        return;
    case S::Refresh:
        // Sweeping 300 degrees from 60 ends at three o'clock and leaves the upper right open for
        // the arrowhead.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({ QPointF(16, 3), QPointF(16, 7), QPointF(20, 7) }));
        return;
    case S::Plus:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Plus);
        return;
    case S::Minus:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Minus);
        return;
    case S::Timer:
        p.drawEllipse(QPointF(12, 13), 8, 8);
        p.drawLine(QPointF(12, 13), QPointF(12, 8));
        p.drawLine(QPointF(10, 2), QPointF(14, 2));
        return;
    case S::Info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7.5));
        return;
    case S::Receipt:
        p.drawPolyline(QPolygonF({ QPointF(5, 21), QPointF(5, 3), QPointF(19, 3), QPointF(19, 21), QPointF(16, 19),
            QPointF(13, 21), QPointF(10, 19), QPointF(7, 21), QPointF(5, 21) }));
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        return;
    case S::Percent:
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 17), 2.5, 2.5);
        return;
    case S::Lock:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Lock);
        return;
    case S::Radar:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 5, 5);
        p.drawLine(QPointF(12, 12), QPointF(18, 6));
        return;
    case S::Check:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({ QPointF(8, 12), QPointF(11, 15), QPointF(16, 9) }));
        return;
    case S::Tap:
        p.drawLine(QPointF(10, 20), QPointF(10, 8));
        p.drawArc(QRectF(8, 5, 4, 4), 0, 180 * 16);
        p.drawPolyline(QPolygonF({ QPointF(12, 12), QPointF(18, 13), QPointF(17, 20), QPointF(10, 20) }));
        return;
    }
}

} // namespace

QPixmap PrintingIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::strokeCanvas(size, devicePixelRatio, color, [shape](QPainter &p) { drawShape(p, shape); });
}

QIcon PrintingIcons::icon(Shape shape, const QColor &color, int size)
{
    // The lambda copies the colour as well as the shape and size, so it does not depend on the
    // caller's reference staying valid.
    return QivIcons::iconAtBothDensities([=](qreal dpr) { return pixmap(shape, color, size, dpr); });
}
