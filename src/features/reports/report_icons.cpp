/*
 * Draws the report screens' icons as strokes in a given colour and size. Two functions return a
 * QIcon and hand over a drawing routine that is run for a given pixel ratio; the other two return
 * a single pixmap, so their caller must supply the ratio of the screen it is for.
 */
#include "features/reports/report_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

QIcon ReportIcons::filter(const QColor &colour, int size)
{
    return QivIcons::iconAtBothDensities([colour, size](qreal ratio) {
        return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
            painter.drawPolygon(QPolygonF(
                { QPointF(4, 5), QPointF(20, 5), QPointF(14, 12.5), QPointF(14, 19), QPointF(10, 21), QPointF(10, 12.5) }));
        });
    });
}

QIcon ReportIcons::refresh(const QColor &colour, int size)
{
    return QivIcons::iconAtBothDensities([colour, size](qreal ratio) {
        return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
            // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc
            // starts at 60 and sweeps 300 degrees, leaving a gap at the upper right for the arrow
            // head.
            painter.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 300 * 16);
            painter.drawPolyline(QPolygonF({ QPointF(19.5, 3.5), QPointF(19.5, 8.5), QPointF(14.5, 8.5) }));
        });
    });
}

QPixmap ReportIcons::hourglass(const QColor &colour, int size, qreal ratio)
{
    return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
        painter.drawLine(QPointF(6, 3), QPointF(18, 3));
        painter.drawLine(QPointF(6, 21), QPointF(18, 21));
        QPainterPath glass;
        glass.moveTo(7, 3);
        glass.cubicTo(7, 9, 12, 10, 12, 12);
        glass.cubicTo(12, 14, 7, 15, 7, 21);
        // The second side mirrors the first about x = 12, and both meet at the neck (12, 12).
        glass.moveTo(17, 3);
        glass.cubicTo(17, 9, 12, 10, 12, 12);
        glass.cubicTo(12, 14, 17, 15, 17, 21);
        painter.drawPath(glass);
    });
}

QPixmap ReportIcons::cloudOff(const QColor &colour, int size, qreal ratio)
{
    return QivIcons::strokeCanvas(size, ratio, colour, [](QPainter &painter) {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // Unlike drawArc, arcTo takes whole degrees, and a negative sweep runs clockwise. This
        // bump goes from its bottom over the left side to its top, and each following arc is
        // joined on by a straight line.
        cloud.arcTo(QRectF(2, 10, 9, 9), 270, -180);
        cloud.arcTo(QRectF(6, 4, 11, 11), 190, -170);
        cloud.arcTo(QRectF(13, 9, 9, 10), 100, -190);
        // Draws the flat base, from the last arc's bottom at (17.5, 19) back to (7, 19).
        cloud.closeSubpath();
        painter.drawPath(cloud);
        painter.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}
