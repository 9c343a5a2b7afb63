#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// All shapes are drawn on a 24 x 24 grid and scaled to the requested size.
void drawCheck(QPainter &p, const QColor &c, qreal width)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(7, 12.5);
    path.lineTo(10.5, 16);
    path.lineTo(17, 8.5);
    p.drawPath(path);
}

void drawCross(QPainter &p, const QColor &c, qreal width, qreal inset)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(inset, inset), QPointF(24 - inset, 24 - inset));
    p.drawLine(QPointF(24 - inset, inset), QPointF(inset, 24 - inset));
}

void drawQuestion(QPainter &p, const QColor &c, qreal width, qreal scale)
{
    p.save();
    p.translate(12, 12);
    p.scale(scale, scale);
    p.translate(-12, -12);
    p.setPen(QPen(c, width / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(8.5, 9);
    path.cubicTo(8.5, 5.5, 15.5, 5.5, 15.5, 9);
    path.cubicTo(15.5, 11.5, 12, 11.5, 12, 14.5);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 18), 1.3, 1.3);
    p.restore();
}

} // namespace

QPixmap QivIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(devicePixelRatio);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    const QColor white(Qt::white);

    switch (shape) {
    case Shape::CheckCircleFilled:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        drawCheck(p, white, 2.2);
        break;
    case Shape::CrossCircleFilled:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        drawCross(p, white, 2.2, 8.5);
        break;
    case Shape::WarningTriangleOutlined: {
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath tri;
        tri.moveTo(12, 3);
        tri.lineTo(22, 20.5);
        tri.lineTo(2, 20.5);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 17.3), 1.2, 1.2);
        break;
    }
    case Shape::InfoCircleFilled:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setBrush(white);
        p.drawEllipse(QPointF(12, 7.8), 1.3, 1.3);
        p.setPen(QPen(white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        break;
    case Shape::QuestionCircleOutlined:
        p.setPen(QPen(color, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        drawQuestion(p, color, 2, 0.7);
        break;
    case Shape::QuestionMark:
        drawQuestion(p, color, 2.4, 1.15);
        break;
    case Shape::CheckMark:
        p.translate(12, 12);
        p.scale(1.3, 1.3);
        p.translate(-12, -12);
        drawCheck(p, color, 2.2);
        break;
    case Shape::Backspace: {
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath body;
        body.moveTo(8, 5);
        body.lineTo(21, 5);
        body.lineTo(21, 19);
        body.lineTo(8, 19);
        body.lineTo(2, 12);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(11.5, 9), QPointF(17.5, 15));
        p.drawLine(QPointF(17.5, 9), QPointF(11.5, 15));
        break;
    }
    case Shape::Close:
        drawCross(p, color, 2.2, 6);
        break;
    case Shape::DialPad:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (row == 3 && col != 1)
                    continue;
                p.drawEllipse(QPointF(6 + col * 6, 3.5 + row * 5.7), 1.9, 1.9);
            }
        }
        break;
    }
    return pm;
}
