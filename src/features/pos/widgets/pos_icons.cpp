/*
 * Draws pictograms from lines, arcs and polygons given in units of a 24 by 24 grid. drawPosShape
 * holds the geometry of each shape; paint maps the grid onto a box of an existing painter, while
 * pixmap draws on a fresh canvas and icon wraps that pixmap. Order type ids are first turned into
 * a shape by orderTypeShape, which orderTypeMark uses to set a coloured dot beside the pictogram.
 * Nothing is cached between calls except the id table.
 */
#include "features/pos/widgets/pos_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Expects a painter already scaled to the grid, and leaves its pen and brush changed; a caller
// that goes on painting has to save and restore around it, as paint does.
void drawPosShape(QPainter &p, PosIcons::Shape shape, const QColor &c)
{
    using Shape = PosIcons::Shape;
    QivIcons::setStrokePen(p, c);
    // There is no default branch, so a shape added to the enum without a case here would draw
    // nothing.
    switch (shape) {
    case Shape::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case Shape::SearchOff:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Shape::Clear:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Shape::Scan:
        p.drawPolyline(QPolygonF({ QPointF(3, 8), QPointF(3, 3), QPointF(8, 3) }));
        p.drawPolyline(QPolygonF({ QPointF(16, 3), QPointF(21, 3), QPointF(21, 8) }));
        p.drawPolyline(QPolygonF({ QPointF(3, 16), QPointF(3, 21), QPointF(8, 21) }));
        p.drawPolyline(QPolygonF({ QPointF(16, 21), QPointF(21, 21), QPointF(21, 16) }));
        for (qreal x : { 7.0, 10.0, 12.5, 16.0 })
            p.drawLine(QPointF(x, 7.5), QPointF(x, 16.5));
        break;
    case Shape::Inventory:
        p.drawRoundedRect(QRectF(3, 4, 18, 5), 1, 1);
        p.drawRect(QRectF(4.5, 9, 15, 11));
        p.drawLine(QPointF(10, 13), QPointF(14, 13));
        break;
    case Shape::ViewList:
        for (qreal y : { 6.0, 12.0, 18.0 }) {
            // The bullet is a single point, so its size comes from the pen's width alone.
            p.drawPoint(QPointF(4.5, y));
            p.drawLine(QPointF(8.5, y), QPointF(20, y));
        }
        break;
    case Shape::GridSmall:
        // Squares of 4 starting at 4, 10 and 16 leave gaps of 2 and span 4 to 20, the same extent
        // as the larger tiles below.
        for (qreal x : { 4.0, 10.0, 16.0 })
            for (qreal y : { 4.0, 10.0, 16.0 })
                p.drawRect(QRectF(x, y, 4, 4));
        break;
    case Shape::GridTiles:
        for (qreal x : { 4.0, 13.0 })
            for (qreal y : { 4.0, 13.0 })
                p.drawRoundedRect(QRectF(x, y, 7, 7), 1, 1);
        break;
    case Shape::GridRows:
        p.drawRoundedRect(QRectF(3.5, 4, 17, 7), 1, 1);
        p.drawRoundedRect(QRectF(3.5, 13, 17, 7), 1, 1);
        break;
    case Shape::Category:
        p.drawEllipse(QPointF(7.5, 7.5), 3.5, 3.5);
        p.drawRect(QRectF(13, 4, 7, 7));
        p.drawPolygon(QPolygonF({ QPointF(7.5, 13), QPointF(11.5, 20), QPointF(3.5, 20) }));
        p.drawEllipse(QPointF(16.5, 16.5), 3.5, 3.5);
        break;
    case Shape::Plus:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Plus);
        break;
    case Shape::Cart:
        p.drawPolyline(QPolygonF({ QPointF(2.5, 4), QPointF(5.5, 4), QPointF(8, 15.5), QPointF(18.5, 15.5),
            QPointF(20.5, 7.5), QPointF(6.5, 7.5) }));
        p.setBrush(c);
        p.drawEllipse(QPointF(9, 19.5), 1.3, 1.3);
        p.drawEllipse(QPointF(17.5, 19.5), 1.3, 1.3);
        break;
    case Shape::Refresh: {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
        // runs from 60 to 340 degrees and leaves a gap of 80 on the right; the arrow head sits at
        // the 60 degree end.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({ QPointF(15, 3), QPointF(16.5, 6.5), QPointF(13, 7.8) }));
        break;
    }
    case Shape::Food:
        p.drawLine(QPointF(7, 3), QPointF(7, 21));
        p.drawPolyline(QPolygonF({ QPointF(4, 3), QPointF(4, 8), QPointF(10, 8), QPointF(10, 3) }));
        {
            QPainterPath knife;
            knife.moveTo(17, 21);
            knife.lineTo(17, 3);
            // Bulges to the right from the tip at y 3 back to the blade's foot at y 13; the
            // straight line down to 21 serves as back and handle in one.
            knife.cubicTo(20, 5, 20, 11, 17, 13);
            p.drawPath(knife);
        }
        break;
    case Shape::Error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        // Set only after the ring is drawn: with the brush on earlier, the circle would be filled
        // in the same colour and swallow the mark.
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 16.5), 0.8, 0.8);
        break;
    case Shape::Delete:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({ QPointF(9, 6.5), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6.5) }));
        p.drawPolyline(QPolygonF({ QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5) }));
        p.drawLine(QPointF(10.5, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
        break;
    case Shape::Info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 7.5), 0.8, 0.8);
        break;
    case Shape::CheckCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({ QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9) }));
        break;
    case Shape::Check:
        // Replaces the pen set at the top, so this tick differs in stroke from the one in
        // CheckCircle.
        p.setPen(QivIcons::strokePen(c, 3));
        p.drawPolyline(QPolygonF({ QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7) }));
        break;
    case Shape::Minus:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Minus);
        break;
    case Shape::Swap:
        p.drawLine(QPointF(4, 8.5), QPointF(19, 8.5));
        p.drawPolyline(QPolygonF({ QPointF(15.5, 5), QPointF(19, 8.5), QPointF(15.5, 12) }));
        p.drawLine(QPointF(20, 15.5), QPointF(5, 15.5));
        p.drawPolyline(QPolygonF({ QPointF(8.5, 12), QPointF(5, 15.5), QPointF(8.5, 19) }));
        break;
    case Shape::Tag:
    case Shape::TagFilled: {
        const QPolygonF outline(
            { QPointF(3.5, 3.5), QPointF(12, 3.5), QPointF(20.5, 12), QPointF(12, 20.5), QPointF(3.5, 12) });
        // The filled tag paints its body first, then drops the pen and turns the brush white for
        // the hole. The hole is therefore white paint rather than a transparent gap, and shows as
        // such on a coloured background. The outlined tag keeps the stroke pen, so its hole is a
        // ring.
        if (shape == Shape::TagFilled) {
            p.setBrush(c);
            p.drawPolygon(outline);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
        }
        if (shape == Shape::Tag)
            p.drawPolygon(outline);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
        break;
    }
    case Shape::Star: {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between radius 9.5 for the tips and 4 for the
        // notches. As y grows downwards, -90 degrees points up: corner 0 lands at (12, 3) and
        // corner 1, at -54 degrees, near (14.35, 9.26).
        for (int i = 0; i < 10; ++i) {
            const qreal radius = i % 2 == 0 ? 9.5 : 4;
            const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
            star << QPointF(12 + radius * qCos(angle), 12.5 + radius * qSin(angle));
        }
        p.setBrush(c);
        p.drawPolygon(star);
        break;
    }
    case Shape::TypeOther:
        p.drawRoundedRect(QRectF(4.5, 3.5, 15, 17), 2, 2);
        for (qreal y : { 8.5, 12.0, 15.5 })
            p.drawLine(QPointF(8.5, y), QPointF(15.5, y));
        break;
    case Shape::TypeTable:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Table);
        break;
    case Shape::TypeCustomer:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Person);
        break;
    case Shape::TypeTakeaway:
        p.drawPolygon(QPolygonF({ QPointF(4, 8), QPointF(20, 8), QPointF(18, 20.5), QPointF(6, 20.5) }));
        // The upper half of the ellipse, whose ends stop at y 7, just above the bag's edge at 8.
        p.drawArc(QRectF(8.5, 3, 7, 8), 0, 180 * 16);
        break;
    case Shape::TypeDelivery:
        p.drawEllipse(QPointF(6, 17), 2.8, 2.8);
        p.drawEllipse(QPointF(18, 17), 2.8, 2.8);
        p.drawPolyline(QPolygonF({ QPointF(8.8, 17), QPointF(15.2, 17), QPointF(14, 10), QPointF(11, 10) }));
        p.drawPolyline(QPolygonF({ QPointF(14, 10), QPointF(15.5, 6), QPointF(18, 6) }));
        p.drawRect(QRectF(3, 8, 6, 5));
        break;
    case Shape::TypeReservation:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        // Switched on after the page outline, so that only the small day square is filled.
        p.setBrush(c);
        p.drawRect(QRectF(13.5, 13.5, 3.5, 3.5));
        break;
    case Shape::TypeBilling:
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9.5));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        break;
    }
}

} // namespace

// Moves to the box's corner before scaling, so the offset stays in the caller's units. For a box
// at x 16 that is 20 wide the scale is 20/24, and grid x 12 lands at 26. Width and height scale
// separately, so a box that is not square stretches the shape. The save and restore keep the
// caller's transform, pen and brush intact.
void PosIcons::paint(QPainter &painter, Shape shape, const QColor &color, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    drawPosShape(painter, shape, color);
    painter.restore();
}

// Skips paint's mapping and relies on QivIcons::canvas to supply a painter in grid units.
QPixmap PosIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::canvas(size, devicePixelRatio, [&](QPainter &p) { drawPosShape(p, shape, color); });
}

PosIcons::Shape PosIcons::orderTypeShape(const QString &orderTypeId)
{
    // Built on the first call and kept. Ids match exactly, including case; two of them share the
    // table pictogram, and an empty or unknown id falls through to TypeOther.
    static const QHash<QString, Shape> shapes = { { QStringLiteral("free_table"), Shape::TypeTable },
        { QStringLiteral("dine_in"), Shape::TypeTable }, { QStringLiteral("member"), Shape::TypeCustomer },
        { QStringLiteral("takeaway"), Shape::TypeTakeaway }, { QStringLiteral("online"), Shape::TypeDelivery },
        { QStringLiteral("reservation"), Shape::TypeReservation }, { QStringLiteral("billing"), Shape::TypeBilling } };
    return shapes.value(orderTypeId, Shape::TypeOther);
}

QPixmap PosIcons::orderTypeMark(const QString &orderTypeId, const QColor &color, qreal devicePixelRatio)
{
    constexpr int kDot = 8;
    constexpr int kGap = 8;
    constexpr int kIcon = 20;
    // Allocated in device pixels: 36 by 20 at a ratio of 2 becomes 72 by 40. The ratio is set
    // before the painter opens, so all coordinates below stay in logical units.
    QPixmap mark(QSize(kDot + kGap + kIcon, kIcon) * devicePixelRatio);
    mark.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it has to be cleared before drawing.
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Centred on the pictogram's height: (20 - 8) / 2 puts the dot's top at 6.
    p.drawEllipse(QRectF(0, (kIcon - kDot) / 2.0, kDot, kDot));
    paint(p, orderTypeShape(orderTypeId), color, QRectF(kDot + kGap, 0, kIcon, kIcon));
    return mark;
}

QIcon PosIcons::icon(Shape shape, const QColor &color, int size)
{
    QIcon icon;
    // Uses pixmap's default ratio of 2.0, whatever the screen. As this is the only pixmap added,
    // Qt derives the disabled look from it.
    icon.addPixmap(pixmap(shape, color, size));
    return icon;
}
