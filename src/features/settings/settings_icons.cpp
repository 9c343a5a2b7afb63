/*
 * Draws each settings menu picture with strokes on a 24-unit square and returns it as a pixmap or
 * an icon. icon() supplies a callback that renders one pixmap per pixel ratio, pixmap() passes
 * drawIcon to the shared stroke canvas, and drawIcon picks the strokes for the requested value or
 * hands over to a shared QivIcons glyph. Nothing is cached here, so each call to pixmap() asks for
 * a fresh drawing.
 */
#include "features/settings/settings_icons.h"

#include "ui/widgets/qiv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Icon = SettingsMenu::Icon;

// Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, hence the
// factor 16. The arcs run from 30 to 180 and from 210 to 360 degrees, and each arrowhead sits at
// the start of its arc.
void drawSyncArrows(QPainter &p)
{
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({ QPointF(16, 3.5), QPointF(19, 7), QPointF(15, 8.5) }));
    p.drawPolyline(QPolygonF({ QPointF(8, 20.5), QPointF(5, 17), QPointF(9, 15.5) }));
}

// There is no default branch: a value without a case draws nothing, and compilers that check enum
// switches can report it.
void drawIcon(QPainter &p, Icon icon)
{
    switch (icon) {
    case Icon::InventoryBox:
        p.drawRect(QRectF(4, 9, 16, 11));
        p.drawRect(QRectF(3, 5, 18, 4));
        p.drawLine(QPointF(10, 13), QPointF(14, 13));
        return;
    case Icon::LongReceipt:
        // The last point repeats the first, which closes the outline; the lower edge alternates
        // between y = 21 and y = 19 to look torn off.
        p.drawPolyline(QPolygonF({ QPointF(6, 21), QPointF(6, 3), QPointF(18, 3), QPointF(18, 21), QPointF(15, 19),
            QPointF(12, 21), QPointF(9, 19), QPointF(6, 21) }));
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        return;
    case Icon::Printer:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Printer);
        return;
    case Icon::Queue:
        for (qreal y : { 6.0, 12.0, 18.0 }) {
            // A point is as large as the pen is wide, so the bullets follow the stroke width.
            p.drawPoint(QPointF(4, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
        return;
    case Icon::StoreFront:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Storefront);
        return;
    case Icon::People:
        QivIcons::drawGlyph(p, QivIcons::Glyph::People);
        return;
    case Icon::PriceTag:
        p.drawPolygon(QPolygonF({ QPointF(3, 3), QPointF(12, 3), QPointF(21, 12), QPointF(12, 21), QPointF(3, 12) }));
        p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
        return;
    case Icon::SyncArrows:
        drawSyncArrows(p);
        return;
    case Icon::ScreenRotation:
        p.drawRoundedRect(QRectF(8, 3, 8, 14), 1.5, 1.5);
        // Sweeps from 200 to 340 degrees through the lowest point at 270, so it passes under the
        // upright rectangle.
        p.drawArc(QRectF(3, 8, 18, 14), 200 * 16, 140 * 16);
        return;
    case Icon::RadioTethering:
        p.drawEllipse(QPointF(12, 11), 2, 2);
        p.drawArc(QRectF(6, 5, 12, 12), 30 * 16, 120 * 16);
        p.drawArc(QRectF(6, 5, 12, 12), 210 * 16, 120 * 16);
        p.drawLine(QPointF(12, 13), QPointF(12, 21));
        return;
    case Icon::QrCode:
        p.drawRect(QRectF(3, 3, 7, 7));
        p.drawRect(QRectF(14, 3, 7, 7));
        p.drawRect(QRectF(3, 14, 7, 7));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        p.drawLine(QPointF(14, 21), QPointF(17, 21));
        return;
    case Icon::Logout:
        p.drawPolyline(QPolygonF({ QPointF(10, 3), QPointF(4, 3), QPointF(4, 21), QPointF(10, 21) }));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({ QPointF(17, 8), QPointF(21, 12), QPointF(17, 16) }));
        return;
    case Icon::CategoryShapes:
        p.drawPolygon(QPolygonF({ QPointF(12, 3), QPointF(17, 10), QPointF(7, 10) }));
        p.drawEllipse(QPointF(17, 17), 3.5, 3.5);
        p.drawRect(QRectF(3.5, 13.5, 7, 7));
        return;
    case Icon::FastFood:
        // The upper half of an ellipse centred on y = 10, where the next line closes it.
        p.drawArc(QRectF(3, 4, 18, 12), 0, 180 * 16);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(3, 14), QPointF(21, 14));
        p.drawRoundedRect(QRectF(3, 17, 18, 3), 1.5, 1.5);
        return;
    case Icon::Egg:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Egg);
        return;
    case Icon::PlusCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        return;
    }
}

} // namespace

QPixmap SettingsIcons::pixmap(SettingsMenu::Icon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::strokeCanvas(size, devicePixelRatio, color, [&](QPainter &p) { drawIcon(p, icon); });
}

QIcon SettingsIcons::icon(SettingsMenu::Icon icon, const QColor &color, int size)
{
    return QivIcons::iconAtBothDensities([&](qreal ratio) { return pixmap(icon, color, size, ratio); });
}
