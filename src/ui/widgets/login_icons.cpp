/*
 * Paints the sign-in pictograms as line drawings. pixmap passes drawShape as a callback to
 * QivIcons::strokeCanvas together with the size, pixel ratio and colour, and icon wraps the
 * resulting pixmap. Person and Lock come from the glyphs in QivIcons, while the other shapes are
 * built here from basic painter calls.
 */
#include "ui/widgets/login_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Every shape is drawn on a 24 × 24 grid and scaled to the asked size.
void drawShape(QPainter &p, LoginIcons::Shape shape, const QColor &color)
{
    switch (shape) {
    case LoginIcons::Shape::Person:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Person);
        break;
    case LoginIcons::Shape::Lock:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Lock);
        break;
    case LoginIcons::Shape::Eye:
    case LoginIcons::Shape::EyeOff: {
        QPainterPath eye;
        // Two curves meet at the corners (2, 12) and (22, 12). A quadratic curve goes only halfway
        // to its control point, so the lids peak at y 7 and y 17, not at 2 and 22.
        eye.moveTo(2, 12);
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (shape == LoginIcons::Shape::EyeOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case LoginIcons::Shape::QrScanner:
        for (const QPointF &corner : { QPointF(3, 3), QPointF(21, 3), QPointF(3, 21), QPointF(21, 21) }) {
            // The arms point towards the centre: the corner (21, 3) gets -5 and 5, so its arms end
            // at (16, 3) and (21, 8).
            const qreal dx = corner.x() < 12 ? 5 : -5;
            const qreal dy = corner.y() < 12 ? 5 : -5;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case LoginIcons::Shape::QrCode:
        p.drawRect(QRectF(3, 3, 7, 7));
        p.drawRect(QRectF(14, 3, 7, 7));
        p.drawRect(QRectF(3, 14, 7, 7));
        // Set after the three large squares, so only the small ones below are filled with it.
        p.setBrush(color);
        p.drawRect(QRectF(15, 15, 2, 2));
        p.drawRect(QRectF(19, 19, 2, 2));
        p.drawRect(QRectF(19, 15, 2, 2));
        p.drawRect(QRectF(15, 19, 2, 2));
        break;
    case LoginIcons::Shape::Storefront:
        p.drawLine(QPointF(3, 9), QPointF(5, 3));
        p.drawLine(QPointF(5, 3), QPointF(19, 3));
        p.drawLine(QPointF(19, 3), QPointF(21, 9));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawRect(QRectF(5, 9, 14, 12));
        // Door and wall share the ground line: 14 + 7 and 9 + 12 both end at y 21.
        p.drawRect(QRectF(10, 14, 4, 7));
        break;
    case LoginIcons::Shape::Error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.drawPoint(QPointF(12, 17));
        break;
    case LoginIcons::Shape::Camera:
        p.drawRoundedRect(QRectF(2, 7, 20, 14), 2, 2);
        p.drawLine(QPointF(8, 7), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(16, 7));
        p.drawEllipse(QPointF(12, 14), 4, 4);
        break;
    }
}

} // namespace

QPixmap LoginIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    // The lambda captures by reference, so it has to run before strokeCanvas returns.
    return QivIcons::strokeCanvas(
        size, devicePixelRatio, color, [&](QPainter &painter) { drawShape(painter, shape, color); });
}

QIcon LoginIcons::icon(Shape shape, const QColor &color, int size)
{
    // No pixel ratio is passed, so the declared default of 2.0 applies.
    return QIcon(pixmap(shape, color, size));
}
