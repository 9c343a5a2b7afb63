/*
 * Paints pictograms as vector strokes and fills on a 24-unit grid, which canvas() scales to the
 * requested size. A Shape goes from icon() or pixmap() through canvas() to drawFilledShape(),
 * which first offers it to drawOutlinedShape() and draws it itself only when that declines. A
 * Glyph takes another path: drawGlyph() paints on a painter the caller supplies and sets neither
 * pen nor brush, so these must be set first, as strokeCanvas() does. Nothing is cached; each call
 * paints afresh.
 */
#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// All shapes are drawn on a 24 x 24 grid and scaled to the requested size.
void drawCheck(QPainter &p, const QColor &c, qreal width)
{
    // Only the pen is set here. On the filled disc the brush still holds the disc's own colour, so
    // the area the open path would fill does not show; for the bare mark the brush is already off.
    p.setPen(QivIcons::strokePen(c, width));
    QPainterPath path;
    path.moveTo(7, 12.5);
    path.lineTo(10.5, 16);
    path.lineTo(17, 8.5);
    p.drawPath(path);
}

void drawCross(QPainter &p, const QColor &c, qreal width, qreal inset)
{
    // The inset sets the size of the cross: 8.5 gives arms from 8.5 to 15.5, which fit inside a
    // disc, while 6 gives arms from 6 to 18.
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(inset, inset), QPointF(24 - inset, 24 - inset));
    p.drawLine(QPointF(24 - inset, inset), QPointF(inset, 24 - inset));
}

void drawQuestion(QPainter &p, const QColor &c, qreal width, qreal scale)
{
    // Scales about the grid's centre (12, 12) instead of its corner, so the mark stays centred.
    // The pen width is divided by the scale to cancel it out: width 2 at scale 0.7 becomes about
    // 2.86 units, which lands as 2 again. The dot does shrink or grow with the scale.
    p.save();
    p.translate(12, 12);
    p.scale(scale, scale);
    p.translate(-12, -12);
    p.setPen(QivIcons::strokePen(c, width / scale));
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

void drawPrinter(QPainter &p, const QColor &c)
{
    QivIcons::setStrokePen(p, c);
    p.drawRect(QRectF(7, 3, 10, 5));
    p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
    // The sheet is filled white to hide the body's lower edge at y = 17, which would otherwise run
    // across it. It has to be drawn after the body for that.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 13, 10, 8));
}

// Thin outlined shapes of the shell's navigation and header.
bool drawOutlinedShape(QPainter &p, QivIcons::Shape shape, const QColor &c)
{
    using Shape = QivIcons::Shape;
    // Set before the switch as the common start; cases that need dots, solid bars or another width
    // change it afterwards. A declined shape leaves this pen and the empty brush on the painter.
    QivIcons::setStrokePen(p, c);
    switch (shape) {
    case Shape::Menu:
        for (qreal y : { 6.5, 12.0, 17.5 })
            p.drawLine(QPointF(4, y), QPointF(20, y));
        return true;
    case Shape::ChevronDown:
        p.drawPolyline(QPolygonF({ QPointF(7, 9.5), QPointF(12, 14.5), QPointF(17, 9.5) }));
        return true;
    case Shape::ArrowBack:
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF({ QPointF(11, 5.5), QPointF(4.5, 12), QPointF(11, 18.5) }));
        return true;
    case Shape::Dashboard:
        // Both columns run from 3.5 to 20.5 with a gap of 3 units, the left one with the tall tile
        // (9) on top and the right one with the short tile (5).
        p.drawRoundedRect(QRectF(3.5, 3.5, 7, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 3.5, 7, 5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 11.5, 7, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 15.5, 7, 5), 1.5, 1.5);
        return true;
    case Shape::PointOfSale:
        p.drawRoundedRect(QRectF(6, 3, 12, 6), 1.5, 1.5);
        p.drawLine(QPointF(12, 9), QPointF(12, 11));
        p.drawRoundedRect(QRectF(3.5, 11, 17, 10), 2, 2);
        // Without a pen the dots keep their radius of 1.1; a 2-unit outline would add one more
        // unit all round.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (qreal x : { 8.0, 12.0, 16.0 }) {
            p.drawEllipse(QPointF(x, 14.5), 1.1, 1.1);
            p.drawEllipse(QPointF(x, 17.8), 1.1, 1.1);
        }
        return true;
    case Shape::History: {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 200 degrees and going 310 clockwise ends at 250, which leaves a gap of 50
        // degrees at the lower left.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({ QPointF(2.8, 6.5), QPointF(4.6, 9.9), QPointF(8.2, 8.6) }));
        p.drawPolyline(QPolygonF({ QPointF(12, 8), QPointF(12, 12), QPointF(15, 14) }));
        return true;
    }
    case Shape::Receipt: {
        QPainterPath paper;
        paper.moveTo(5.5, 21);
        paper.lineTo(5.5, 3);
        paper.lineTo(18.5, 3);
        paper.lineTo(18.5, 21);
        // Draws the torn lower edge from right to left as four teeth. The paper is 13 units wide,
        // so each half tooth is 13 / 8 = 1.625; the last point is 18.5 - 8 * 1.625 = 5.5 at y =
        // 21, exactly where the path began.
        for (int i = 0; i < 4; ++i) {
            paper.lineTo(18.5 - 1.625 * (2 * i + 1), 19.3);
            paper.lineTo(18.5 - 1.625 * (2 * i + 2), 21);
        }
        p.drawPath(paper);
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
        p.drawLine(QPointF(9, 11.5), QPointF(15, 11.5));
        p.drawLine(QPointF(9, 15), QPointF(13, 15));
        return true;
    }
    case Shape::BarChart:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Top and height add up to 20 for each bar, so all three stand on one base line.
        p.drawRoundedRect(QRectF(4, 12, 4, 8), 1, 1);
        p.drawRoundedRect(QRectF(10, 7, 4, 13), 1, 1);
        p.drawRoundedRect(QRectF(16, 3.5, 4, 16.5), 1, 1);
        return true;
    case Shape::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 3, 3);
        p.drawLine(QPointF(5, 6), QPointF(15, 3.2));
        p.drawRoundedRect(QRectF(14, 10.5, 7, 5), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(17, 13), 1.1, 1.1);
        return true;
    case Shape::Fingerprint:
        // The ridges lie only 3 units apart, so they get a thinner stroke. The two inner arcs end
        // at y = 12, where the straight legs take over at the same x.
        p.setPen(QivIcons::strokePen(c, 1.7));
        p.drawArc(QRectF(3, 3, 18, 18), 20 * 16, 140 * 16);
        p.drawArc(QRectF(6, 6, 12, 12), 0, 180 * 16);
        p.drawLine(QPointF(6, 12), QPointF(6, 16));
        p.drawLine(QPointF(18, 12), QPointF(18, 18));
        p.drawArc(QRectF(9, 9, 6, 6), 0, 180 * 16);
        p.drawLine(QPointF(9, 12), QPointF(9, 20));
        p.drawLine(QPointF(15, 12), QPointF(15, 21));
        p.drawLine(QPointF(12, 12), QPointF(12, 21));
        return true;
    case Shape::Settings:
        p.drawEllipse(QPointF(12, 12), 6, 6);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        p.setPen(QivIcons::strokePen(c, 3));
        // Eight teeth, 45 degrees apart, each drawn upwards from the centre. The save and restore
        // bring back the unturned grid for the next tooth; without them the turns would add up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, -7.2), QPointF(0, -9));
            p.restore();
        }
        return true;
    case Shape::Person: {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(5, 14, 19, 14, 19.5, 20.5);
        p.drawPath(body);
        return true;
    }
    case Shape::Lock: {
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // Starts at the left (180 degrees) and sweeps clockwise over the top, so it joins the left
        // leg at (8, 7.5) and leaves at (16, 7.5) for the right one.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 15.5), 1.4, 1.4);
        return true;
    }
    case Shape::Logout:
        p.drawPolyline(QPolygonF({ QPointF(10, 4), QPointF(5, 4), QPointF(5, 20), QPointF(10, 20) }));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({ QPointF(16, 8), QPointF(20, 12), QPointF(16, 16) }));
        return true;
    case Shape::Timer:
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        p.drawLine(QPointF(9.5, 2.8), QPointF(14.5, 2.8));
        return true;
    case Shape::Upload:
        p.drawLine(QPointF(12, 16), QPointF(12, 4));
        p.drawPolyline(QPolygonF({ QPointF(7, 9), QPointF(12, 4), QPointF(17, 9) }));
        p.drawLine(QPointF(5, 20), QPointF(19, 20));
        return true;
    case Shape::Printer:
        drawPrinter(p, c);
        return true;
    case Shape::PrinterOff:
        drawPrinter(p, c);
        p.setPen(QivIcons::strokePen(c, 2.2));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        return true;
    // Declines the shape, which tells drawFilledShape() to draw it. A new outlined shape needs its
    // own case that returns true, or nothing appears for it.
    default:
        return false;
    }
}

// The filled and bold shapes of the dialogs and pads.
void drawFilledShape(QPainter &p, QivIcons::Shape shape, const QColor &color)
{
    using Shape = QivIcons::Shape;
    // This must come first: every case below sets its own pen or brush over what the declined
    // attempt left behind.
    if (drawOutlinedShape(p, shape, color))
        return;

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
        QivIcons::setStrokePen(p, color);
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
        // Enlarges the mark about the centre, and its stroke with it: 2.2 becomes 2.86 units. The
        // transform is not undone because the painter serves this one drawing only.
        p.translate(12, 12);
        p.scale(1.3, 1.3);
        p.translate(-12, -12);
        drawCheck(p, color, 2.2);
        break;
    case Shape::Backspace: {
        QivIcons::setStrokePen(p, color);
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
                // The last row keeps just its middle dot, which makes ten dots like the digits of
                // a phone pad.
                if (row == 3 && col != 1)
                    continue;
                p.drawEllipse(QPointF(6 + col * 6, 3.5 + row * 5.7), 1.9, 1.9);
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

QIcon QivIcons::icon(Shape shape, const QColor &color, int size)
{
    QIcon icon;
    // Holds a single pixmap at ratio 2: size 20 is painted on 40 x 40 pixels and still counts as
    // 20 wide.
    icon.addPixmap(pixmap(shape, color, size, 2.0));
    return icon;
}

QPixmap QivIcons::pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return canvas(size, devicePixelRatio, [&](QPainter &p) { drawFilledShape(p, shape, color); });
}

QPixmap QivIcons::canvas(int size, qreal devicePixelRatio, const std::function<void(QPainter &)> &draw)
{
    // Never a null pixmap: a painter cannot open one and would warn on
    // every stroke.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(px, px);
    // The ratio has to be set before the painter opens, since the painter then works in logical
    // units. That is why the scale below uses size alone: size 48 gives factor 2 at any ratio.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    draw(painter);
    return pixmap;
}

QPixmap QivIcons::strokeCanvas(
    int size, qreal devicePixelRatio, const QColor &color, const std::function<void(QPainter &)> &draw)
{
    return canvas(size, devicePixelRatio, [&](QPainter &painter) {
        // The pen is set before the callback runs, so the callback may still replace it for part
        // of its drawing.
        setStrokePen(painter, color);
        draw(painter);
    });
}

QIcon QivIcons::iconAtBothDensities(const std::function<QPixmap(qreal devicePixelRatio)> &pixmapAt)
{
    QIcon icon;
    // The callback runs twice and must honour the ratio it is given, since QIcon uses the pixmaps'
    // ratios to choose between them.
    icon.addPixmap(pixmapAt(1.0));
    icon.addPixmap(pixmapAt(2.0));
    return icon;
}

QPen QivIcons::strokePen(const QColor &color, qreal width)
{
    // The width is in grid units and scales with the drawing: 2 units are 2 pixels wide at size 24
    // and 4 at size 48, at ratio 1.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void QivIcons::setStrokePen(QPainter &painter, const QColor &color)
{
    painter.setPen(strokePen(color));
    painter.setBrush(Qt::NoBrush);
}

void QivIcons::drawGlyph(QPainter &p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::People:
        p.drawEllipse(QPointF(9, 8), 3, 3);
        p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 8.5), 2.5, 2.5);
        p.drawArc(QRectF(13, 14, 9, 8), 0, 180 * 16);
        break;
    case Glyph::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // Only the upper half of the ellipse is drawn, from y = 14 to 21, so the rectangle may
        // reach past the grid to 28. The other shoulders work the same way.
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case Glyph::PersonSearch:
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
        p.drawArc(QRectF(2, 14, 14, 12), 0, 180 * 16);
        p.drawEllipse(QPointF(17, 15), 3, 3);
        p.drawLine(QPointF(19.2, 17.2), QPointF(22, 20));
        break;
    case Glyph::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case Glyph::Plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Minus:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::Clock:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 12), QPointF(12, 7));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case Glyph::Note:
        p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
        p.drawLine(QPointF(8.5, 9), QPointF(15.5, 9));
        p.drawLine(QPointF(8.5, 13), QPointF(15.5, 13));
        p.drawLine(QPointF(8.5, 17), QPointF(12.5, 17));
        break;
    case Glyph::Table:
        p.drawRoundedRect(QRectF(3, 7, 18, 5), 1.5, 1.5);
        p.drawLine(QPointF(6, 12), QPointF(6, 20));
        p.drawLine(QPointF(18, 12), QPointF(18, 20));
        break;
    case Glyph::Printer:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        // Unlike drawPrinter(), this gives the sheet no fill of its own; with an empty brush the
        // body's lower edge shows through.
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case Glyph::Lock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        // The arc ends at y = 10 and the body begins at 11; these two short lines close the gap.
        p.drawLine(QPointF(8, 10), QPointF(8, 11));
        p.drawLine(QPointF(16, 10), QPointF(16, 11));
        break;
    case Glyph::Egg:
        p.drawEllipse(QRectF(6, 3, 12, 18));
        break;
    case Glyph::Storefront:
        // A polyline does not close itself, so the awning repeats its first point. The walls below
        // are left open at the top.
        p.drawPolyline(QPolygonF({ QPointF(3, 9), QPointF(5, 4), QPointF(19, 4), QPointF(21, 9), QPointF(3, 9) }));
        p.drawPolyline(QPolygonF({ QPointF(5, 11), QPointF(5, 20), QPointF(19, 20), QPointF(19, 11) }));
        p.drawRect(QRectF(10, 14, 4, 6));
        break;
    }
}
