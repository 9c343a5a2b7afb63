/*
 * Draws the pictograms as vector strokes on a transparent pixmap. Coordinates are fractions of the
 * requested size, so one description serves any size, and icon() simply wraps the result of
 * pixmap().
 */
#include "features/billing/billing_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawBillingScreen(QPainter &p, qreal s, bool off)
{
    const QRectF body(s * 0.1, s * 0.16, s * 0.8, s * 0.54);
    p.drawRoundedRect(body, s * 0.06, s * 0.06);
    p.drawLine(QPointF(s * 0.5, s * 0.7), QPointF(s * 0.5, s * 0.84));
    p.drawLine(QPointF(s * 0.32, s * 0.86), QPointF(s * 0.68, s * 0.86));
    if (off)
        p.drawLine(QPointF(s * 0.08, s * 0.08), QPointF(s * 0.92, s * 0.92));
}

} // namespace

QPixmap BillingIcons::pixmap(Shape shape, const QColor &color, int size)
{
    // Twice the pixels with a device pixel ratio of 2 keeps the lines sharp on dense screens. The
    // painter still works in logical units: size 32 makes a 64 by 64 image, drawn in coordinates
    // from 0 to 32.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The stroke grows with the size but stays at 1.5 or more: size 64 gives about 5.3, and sizes
    // below 18 get the minimum.
    QPen pen(color, std::max<qreal>(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (shape) {
    case Shape::Screen:
    case Shape::ScreenOff:
        drawBillingScreen(p, s, shape == Shape::ScreenOff);
        break;
    case Shape::Play: {
        QPainterPath path;
        path.moveTo(s * 0.3, s * 0.18);
        path.lineTo(s * 0.82, s * 0.5);
        path.lineTo(s * 0.3, s * 0.82);
        path.closeSubpath();
        // Filled shapes set a brush themselves; the others keep the painter's default of no brush
        // and stay outlines.
        p.setBrush(color);
        p.drawPath(path);
        break;
    }
    case Shape::Hourglass: {
        p.drawLine(QPointF(s * 0.22, s * 0.12), QPointF(s * 0.78, s * 0.12));
        p.drawLine(QPointF(s * 0.22, s * 0.88), QPointF(s * 0.78, s * 0.88));
        QPainterPath glass;
        // Two diagonals that cross at the centre; with the bars above they form both halves of the
        // glass.
        glass.moveTo(s * 0.28, s * 0.12);
        glass.lineTo(s * 0.72, s * 0.88);
        glass.moveTo(s * 0.72, s * 0.12);
        glass.lineTo(s * 0.28, s * 0.88);
        p.drawPath(glass);
        break;
    }
    case Shape::Flash: {
        QPainterPath bolt;
        bolt.moveTo(s * 0.58, s * 0.06);
        bolt.lineTo(s * 0.22, s * 0.56);
        bolt.lineTo(s * 0.48, s * 0.56);
        bolt.lineTo(s * 0.4, s * 0.94);
        bolt.lineTo(s * 0.78, s * 0.42);
        bolt.lineTo(s * 0.52, s * 0.42);
        bolt.closeSubpath();
        p.setBrush(color);
        p.drawPath(bolt);
        break;
    }
    }
    return pixmap;
}

QIcon BillingIcons::icon(Shape shape, const QColor &color, int size)
{
    return QIcon(pixmap(shape, color, size));
}
