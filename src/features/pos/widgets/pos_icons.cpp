#include "features/pos/widgets/pos_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawPosShape(QPainter &p, PosIcons::Shape shape, const QColor &c)
{
    using Shape = PosIcons::Shape;
    QivIcons::setStrokePen(p, c);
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
            p.drawPoint(QPointF(4.5, y));
            p.drawLine(QPointF(8.5, y), QPointF(20, y));
        }
        break;
    case Shape::GridSmall:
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
            knife.cubicTo(20, 5, 20, 11, 17, 13);
            p.drawPath(knife);
        }
        break;
    case Shape::Error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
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
        p.setPen(QivIcons::strokePen(c, 3));
        p.drawPolyline(QPolygonF({ QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7) }));
        break;
    }
}

} // namespace

void PosIcons::paint(QPainter &painter, Shape shape, const QColor &color, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    drawPosShape(painter, shape, color);
    painter.restore();
}

QPixmap PosIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::canvas(size, devicePixelRatio, [&](QPainter &p) { drawPosShape(p, shape, color); });
}

QIcon PosIcons::icon(Shape shape, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(shape, color, size));
    return icon;
}
