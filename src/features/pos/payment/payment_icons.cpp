/*
 * Turns a pictogram name, a colour and a pixel size into a picture drawn at run time. The icon
 * function wraps the pixmap function, which opens a canvas at the screen's pixel ratio and hands
 * its painter to one drawing routine with a branch for each shape. Nothing is cached or shared
 * between calls, so each request paints afresh.
 */
#include "features/pos/payment/payment_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace {

// Coordinates are units of the 24-unit grid, with y growing downwards. Each branch starts from the
// thin pen and no brush set here, and returns by itself. The switch has no default, so a new Shape
// needs its own branch or it draws nothing.
void drawPaymentShape(QPainter &p, PaymentIcons::Shape shape, const QColor &c)
{
    using S = PaymentIcons::Shape;
    p.setPen(QivIcons::strokePen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    switch (shape) {
    case S::Cash:
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 2, 2);
        p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
        // A line a tenth of a unit long is only a mark about as wide as the pen.
        p.drawLine(QPointF(5.5, 9.5), QPointF(5.5, 9.6));
        p.drawLine(QPointF(18.5, 14.5), QPointF(18.5, 14.6));
        return;
    case S::Bank: {
        QPainterPath roof;
        roof.moveTo(3, 9);
        roof.lineTo(12, 3.5);
        roof.lineTo(21, 9);
        roof.closeSubpath();
        p.drawPath(roof);
        for (qreal x : { 6.0, 10.0, 14.0, 18.0 })
            p.drawLine(QPointF(x, 11), QPointF(x, 17));
        p.drawLine(QPointF(3, 20), QPointF(21, 20));
        return;
    }
    case S::Qr:
        for (const QPointF &corner : { QPointF(3, 3), QPointF(14, 3), QPointF(3, 14) }) {
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
            // The 2-unit core sits in the middle of the 7-unit square, since 2.5 + 2 + 2.5 = 7.
            p.fillRect(QRectF(corner + QPointF(2.5, 2.5), QSizeF(2, 2)), c);
        }
        p.fillRect(QRectF(14, 14, 2.5, 2.5), c);
        p.fillRect(QRectF(18.5, 18.5, 2.5, 2.5), c);
        p.fillRect(QRectF(18.5, 14, 2.5, 2.5), c);
        p.fillRect(QRectF(14, 18.5, 2.5, 2.5), c);
        return;
    case S::Card:
        p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
        p.fillRect(QRectF(2.5, 8.5, 19, 2.5), c);
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
        return;
    case S::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 3, 3);
        p.drawLine(QPointF(5, 6), QPointF(15, 3.2));
        p.drawRoundedRect(QRectF(14, 10.5, 7, 5), 1.5, 1.5);
        return;
    case S::Gift:
        p.drawRect(QRectF(4, 10, 16, 10));
        p.drawRect(QRectF(3, 7, 18, 3));
        p.drawLine(QPointF(12, 7), QPointF(12, 20));
        p.drawEllipse(QRectF(7.5, 3, 4.5, 4));
        p.drawEllipse(QRectF(12, 3, 4.5, 4));
        return;
    case S::Split:
        p.drawLine(QPointF(12, 21), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(5, 4));
        p.drawLine(QPointF(12, 12), QPointF(19, 4));
        p.drawLine(QPointF(5, 4), QPointF(5, 8));
        p.drawLine(QPointF(5, 4), QPointF(9, 4));
        p.drawLine(QPointF(19, 4), QPointF(19, 8));
        p.drawLine(QPointF(19, 4), QPointF(15, 4));
        return;
    case S::Touch: {
        p.drawRoundedRect(QRectF(9, 3, 4, 11), 2, 2);
        QPainterPath hand;
        hand.moveTo(9, 11);
        hand.lineTo(7, 12.5);
        hand.cubicTo(6, 14, 8, 18, 10, 21);
        hand.lineTo(18, 21);
        hand.cubicTo(19.5, 17, 19.5, 13, 17, 11);
        hand.lineTo(13, 10);
        p.drawPath(hand);
        return;
    }
    case S::Star: {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between the outer and the inner radius.
            // Point 0 is at -90 degrees, which is straight up: (12, 3). Point 1, at -54 degrees on
            // radius 4, is the notch near (14.4, 9.3).
            const qreal radius = i % 2 == 0 ? 9.5 : 4;
            const qreal angle = (-90 + i * 36) * M_PI / 180.0;
            const QPointF point(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
            if (i == 0)
                star.moveTo(point);
            else
                star.lineTo(point);
        }
        star.closeSubpath();
        p.setBrush(c);
        p.drawPath(star);
        return;
    }
    case S::People:
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse, from y 13 to 19, and reads as shoulders.
        p.drawArc(QRectF(2.5, 13, 13, 12), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 8.5), 2.8, 2.8);
        p.drawArc(QRectF(13, 14, 9, 9), 0, 180 * 16);
        return;
    case S::Tune:
        // Each pair is the height of a slider line and the x of its filled knob.
        for (const auto &[y, knob] : { std::pair { 6.0, 15.0 }, std::pair { 12.0, 8.0 }, std::pair { 18.0, 13.0 } }) {
            p.drawLine(QPointF(3, y), QPointF(21, y));
            p.setBrush(c);
            p.drawEllipse(QPointF(knob, y), 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
        return;
    case S::Badge:
        p.drawRoundedRect(QRectF(4, 5, 16, 15), 2.5, 2.5);
        p.drawEllipse(QPointF(12, 10.5), 2.5, 2.5);
        p.drawLine(QPointF(8, 16.5), QPointF(16, 16.5));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        return;
    case S::Plus:
        p.setPen(QivIcons::strokePen(c, 2.4));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        return;
    case S::Minus:
        p.setPen(QivIcons::strokePen(c, 2.4));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        return;
    }
}

} // namespace

QPixmap PaymentIcons::pixmap(Shape shape, const QColor &color, int size)
{
    // Without an application object there is no ratio to ask for, so one pixel per unit of size is
    // used.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QivIcons::canvas(size, ratio, [&](QPainter &painter) { drawPaymentShape(painter, shape, color); });
}

// The icon holds this one pixmap, and QIcon does not enlarge a pixmap beyond its size; ask for at
// least the size at which it will be shown.
QIcon PaymentIcons::icon(Shape shape, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(shape, color, size));
    return icon;
}
