/*
 * Draws the menu's pictures as vector strokes in 24-unit coordinates, which the shared canvas
 * renders at the asked size and pixel ratio. A picture takes one path: icon() asks for a pixmap
 * per density, pixmap() opens the canvas, and drawMenuIcon() puts the strokes on it. The dots and
 * the chevron pass their own drawing through menuIconOf() instead. accent() is separate and only
 * maps menu accents to theme colours.
 */
#include "features/reports/report_menu_icons.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

using Icon = ReportsMenu::Icon;

// Walks ten points 36 degrees apart, starting straight up and alternating outer and inner radius,
// which makes five tips. The sine is subtracted because y grows downwards: with centre (12, 12.5)
// and outer radius 8.5 the first tip lands at (12, 4).
void drawStar(QPainter &p, QPointF centre, qreal outer, qreal inner)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = M_PI / 2 + i * M_PI / 5;
        const qreal radius = i % 2 == 0 ? outer : inner;
        star << QPointF(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
    }
    p.drawPolygon(star);
}

// Expects a painter whose pen already carries colour and width. A value without a case leaves the
// canvas empty.
void drawMenuIcon(QPainter &p, Icon icon)
{
    switch (icon) {
    case Icon::BarChart:
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(7, 17), QPointF(7, 11));
        p.drawLine(QPointF(12, 17), QPointF(12, 5));
        p.drawLine(QPointF(17, 17), QPointF(17, 9));
        return;
    case Icon::Trophy:
        p.drawPolyline(QPolygonF(
            { QPointF(7, 4), QPointF(17, 4), QPointF(17, 9), QPointF(12, 14), QPointF(7, 9), QPointF(7, 4) }));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // From 90 over 180 degrees is the left half of the ellipse, and from 270 the right half,
        // so the two handles curve outwards.
        p.drawArc(QRectF(3, 5, 5, 6), 90 * 16, 180 * 16);
        p.drawArc(QRectF(16, 5, 5, 6), 270 * 16, 180 * 16);
        p.drawLine(QPointF(12, 14), QPointF(12, 18));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
        return;
    case Icon::Percent:
        p.drawLine(QPointF(18, 5), QPointF(6, 19));
        p.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
        p.drawEllipse(QPointF(16.5, 16.5), 2.5, 2.5);
        return;
    case Icon::NoEntry:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        return;
    // The braces are needed: without them later case labels would jump past the path's
    // initialisation, which C++ forbids.
    case Icon::PersonPin: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        // The two curves mirror each other around x = 12. Their control points lie at 4 and 20,
        // but the outline itself reaches only 6 and 18.
        pin.cubicTo(4, 13, 4, 3, 12, 3);
        pin.cubicTo(20, 3, 20, 13, 12, 21);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
        return;
    }
    case Icon::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        p.drawRect(QRectF(15, 11, 6, 4));
        return;
    case Icon::FastFood:
        // The upper half of an ellipse 12 high from y = 4, so its ends meet the line at y = 10.
        p.drawArc(QRectF(4, 4, 16, 12), 0, 180 * 16);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(4, 14), QPointF(20, 14));
        p.drawRoundedRect(QRectF(4, 16, 16, 4), 1.5, 1.5);
        return;
    case Icon::Banknotes:
        p.drawRect(QRectF(3, 7, 18, 11));
        p.drawEllipse(QPointF(12, 12.5), 2.5, 2.5);
        p.drawLine(QPointF(5, 4), QPointF(19, 4));
        return;
    case Icon::Category:
        p.drawPolygon(QPolygonF({ QPointF(7, 3), QPointF(11, 10), QPointF(3, 10) }));
        p.drawEllipse(QPointF(17, 7), 3.5, 3.5);
        p.drawRect(QRectF(3.5, 14, 7, 7));
        p.drawRect(QRectF(13.5, 14, 7, 7));
        return;
    case Icon::Storefront:
        QivIcons::drawGlyph(p, QivIcons::Glyph::Storefront);
        return;
    case Icon::CalendarMonth:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        // A point is drawn as wide as the pen, giving three columns of two day marks.
        for (qreal x : { 8.0, 12.0, 16.0 })
            for (qreal y : { 14.0, 18.0 })
                p.drawPoint(QPointF(x, y));
        return;
    case Icon::Fingerprint:
        // The negative span runs clockwise from 200 to -20 degrees, so all three arcs open
        // downwards, evenly around the stem.
        for (qreal r : { 3.0, 6.0, 9.0 })
            p.drawArc(QRectF(12 - r, 13 - r, 2 * r, 2 * r), 200 * 16, -220 * 16);
        p.drawLine(QPointF(12, 13), QPointF(12, 19));
        return;
    case Icon::Stars:
        drawStar(p, QPointF(12, 12.5), 8.5, 3.8);
        return;
    case Icon::PlusMinus:
        p.drawLine(QPointF(12, 3), QPointF(12, 13));
        p.drawLine(QPointF(7, 8), QPointF(17, 8));
        p.drawLine(QPointF(7, 19), QPointF(17, 19));
        return;
    case Icon::AddBox:
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        return;
    case Icon::Smartphone:
        p.drawRoundedRect(QRectF(6, 2, 12, 20), 2.5, 2.5);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        return;
    }
}

// Wraps a drawing that has no menu value of its own; `draw` runs again for each pixel ratio, so it
// must not keep state between runs.
QIcon menuIconOf(const std::function<void(QPainter &)> &draw, const QColor &color, int size)
{
    return QivIcons::iconAtBothDensities([&](qreal ratio) { return QivIcons::strokeCanvas(size, ratio, color, draw); });
}

} // namespace

QPixmap ReportMenuIcons::pixmap(ReportsMenu::Icon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    return QivIcons::strokeCanvas(size, devicePixelRatio, color, [&](QPainter &p) { drawMenuIcon(p, icon); });
}

QIcon ReportMenuIcons::icon(ReportsMenu::Icon icon, const QColor &color, int size)
{
    return QivIcons::iconAtBothDensities([&](qreal ratio) { return pixmap(icon, color, size, ratio); });
}

QIcon ReportMenuIcons::moreDots(const QColor &color, int size)
{
    return menuIconOf(
        [](QPainter &p) {
            // Only the width changes; the colour is read back from the canvas's pen. Dots 3.2
            // units wide with centres 7 apart leave gaps of 3.8.
            p.setPen(QivIcons::strokePen(p.pen().color(), 3.2));
            for (qreal x : { 5.0, 12.0, 19.0 })
                p.drawPoint(QPointF(x, 12));
        },
        color, size);
}

QIcon ReportMenuIcons::chevron(const QColor &color, int size)
{
    return menuIconOf(
        [](QPainter &p) {
            // The tip at (16, 12) points right.
            p.drawPolyline(QPolygonF({ QPointF(9, 5), QPointF(16, 12), QPointF(9, 19) }));
        },
        color, size);
}

QColor ReportMenuIcons::accent(ReportsMenu::Accent accent)
{
    using Accent = ReportsMenu::Accent;
    switch (accent) {
    case Accent::Violet:
        return QivTheme::primary();
    case Accent::Amber:
        return QivTheme::amberDeep();
    case Accent::Emerald:
        return QivTheme::emerald();
    case Accent::Red:
        return QivTheme::danger();
    case Accent::Blue:
        return QivTheme::blueStrong();
    case Accent::Teal:
        return QivTheme::teal();
    case Accent::Orange:
        return QivTheme::orange();
    case Accent::Indigo:
        return QivTheme::indigo();
    case Accent::Pink:
        return QivTheme::pink();
    case Accent::Sky:
        return QivTheme::sky();
    case Accent::Slate:
        return QivTheme::slate();
    }
    // Reached only by a value with no case above; it gets the same colour as Violet.
    return QivTheme::primary();
}
