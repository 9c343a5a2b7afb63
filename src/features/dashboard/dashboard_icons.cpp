/*
 * Draws the dashboard's icons as vector strokes and returns them as pixmaps. pixmap() passes the
 * size, the colour and a drawing callback to QivIcons::strokeCanvas(), and the callback picks the
 * strokes for the shape. Coordinates written here stay within 2 to 22 on both axes, whatever
 * pixmap size is asked for; a new shape should keep to the same grid. Clock and Close reuse the
 * shared QivIcons glyphs.
 */
#include "features/dashboard/dashboard_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawDashboardShape(QPainter &p, DashboardIcons::Shape shape)
{
    using S = DashboardIcons::Shape;
    // There is no default branch: a shape without a case draws nothing, and compilers can warn
    // about the gap.
    switch (shape) {
    case S::Trend:
        p.drawPolyline(QPolygonF({ { 3, 17 }, { 9, 11 }, { 13, 15 }, { 21, 7 } }));
        // The arrowhead's corner is (21, 7), the end of the line above; move both together.
        p.drawPolyline(QPolygonF({ { 15, 7 }, { 21, 7 }, { 21, 13 } }));
        break;
    case S::Receipt:
        // A polyline does not close itself, so the first point is repeated at the end. The bottom
        // edge zigzags between y 21 and 19.
        p.drawPolyline(
            QPolygonF({ { 5, 21 }, { 5, 3 }, { 19, 3 }, { 19, 21 }, { 16, 19 }, { 12, 21 }, { 8, 19 }, { 5, 21 } }));
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        break;
    case S::Banknotes:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        // The QPointF overload takes a centre and radii, the QRectF one a corner and a size: the
        // note spans x 2 to 22 and y 6 to 18, so its middle is (12, 12).
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case S::Table:
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(6, 9), QPointF(6, 19));
        p.drawLine(QPointF(18, 9), QPointF(18, 19));
        p.drawLine(QPointF(12, 5), QPointF(12, 9));
        break;
    case S::Analytics:
        p.drawRect(QRectF(3, 3, 18, 18));
        // y grows downwards, so the bars rise from 16 to 12, 8 and 10, giving heights of 4, 8 and
        // 6.
        p.drawLine(QPointF(8, 16), QPointF(8, 12));
        p.drawLine(QPointF(12, 16), QPointF(12, 8));
        p.drawLine(QPointF(16, 16), QPointF(16, 10));
        break;
    case S::Cancel:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
        break;
    case S::ArrowUp:
        p.drawLine(QPointF(12, 20), QPointF(12, 4));
        p.drawPolyline(QPolygonF({ { 6, 10 }, { 12, 4 }, { 18, 10 } }));
        break;
    case S::PieChart: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 12), QPointF(12, 3));
        // (20, 16) lies about 8.9 from the centre, close enough to the radius of 9 to meet the
        // circle.
        p.drawLine(QPointF(12, 12), QPointF(20, 16));
        break;
    }
    case S::Clock:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Clock);
        break;
    case S::Restaurant:
        p.drawLine(QPointF(7, 3), QPointF(7, 21));
        p.drawPolyline(QPolygonF({ { 4, 3 }, { 4, 8 }, { 10, 8 }, { 10, 3 } }));
        p.drawPolyline(QPolygonF({ { 17, 21 }, { 17, 3 }, { 20, 8 }, { 20, 13 }, { 17, 13 } }));
        break;
    case S::TakeOut:
        p.drawPolygon(QPolygonF({ { 4, 8 }, { 20, 8 }, { 18, 21 }, { 6, 21 } }));
        // The handle starts and ends at y 8, on the bag's top edge. drawPolygon() closes the bag
        // by itself, while the handle stays open.
        p.drawPolyline(QPolygonF({ { 8, 8 }, { 9, 3 }, { 15, 3 }, { 16, 8 } }));
        break;
    case S::Rider:
        p.drawEllipse(QPointF(6, 17), 3, 3);
        p.drawEllipse(QPointF(18, 17), 3, 3);
        p.drawPolyline(QPolygonF({ { 6, 17 }, { 11, 11 }, { 15, 11 }, { 18, 17 } }));
        p.drawRect(QRectF(13, 5, 6, 5));
        break;
    // Both shapes share the page, header line and rings; only the mark inside differs, a wide line
    // for a range and a small square for a single day.
    case S::Calendar:
    case S::DateRange:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        if (shape == S::DateRange)
            p.drawLine(QPointF(7, 15), QPointF(17, 15));
        else
            p.drawRect(QRectF(7, 13, 4, 4));
        break;
    case S::Printer:
        p.drawRect(QRectF(6, 3, 12, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case S::Close:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Close);
        break;
    }
}

} // namespace

namespace DashboardIcons {

QPixmap pixmap(Shape shape, const QColor &color, int size)
{
    return QivIcons::strokeCanvas(size, 2.0, color, [shape](QPainter &p) { drawDashboardShape(p, shape); });
}

} // namespace DashboardIcons
