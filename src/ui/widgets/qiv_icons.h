#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>
#include <QPixmap>

#include <functional>

class QPainter;

// The pictograms of the shared dialogs and pads, the shell's header, drawer
// and bottom bar, drawn with QPainter so they need no icon or emoji font and
// all come out at one size and weight.
class QivIcons
{
public:
    enum class Shape {
        CheckCircleFilled,
        CrossCircleFilled,
        WarningTriangleOutlined,
        InfoCircleFilled,
        QuestionCircleOutlined,
        QuestionMark,
        CheckMark,
        Backspace,
        Close,
        DialPad,
        Menu,
        ChevronDown,
        ArrowBack,
        Dashboard,
        PointOfSale,
        History,
        Receipt,
        BarChart,
        Wallet,
        Fingerprint,
        Settings,
        Person,
        Lock,
        Logout,
        Timer,
        Upload,
        Printer,
        PrinterOff,
    };

    // Glyphs that more than one feature's icon set draws the same way.
    enum class Glyph {
        People,
        Person,
        PersonSearch,
        Search,
        Plus,
        Minus,
        Close,
        Clock,
        Note,
        Table,
        Printer,
        Lock,
        Egg,
        Storefront
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    // The same drawing for a button, sharp on a screen of twice the density.
    static QIcon icon(Shape shape, const QColor &color, int size = 20);

    // A transparent square of `size` pixels on which `draw` paints in
    // 24 units, antialiased: the grid every icon set of the till draws on.
    static QPixmap canvas(int size, qreal devicePixelRatio, const std::function<void(QPainter &)> &draw);
    // The same canvas with the stroke pen set, for the sets drawn in outline.
    static QPixmap strokeCanvas(
        int size, qreal devicePixelRatio, const QColor &color, const std::function<void(QPainter &)> &draw);
    // One drawing at 1x and at 2x in one icon, so it stays sharp on either density.
    static QIcon iconAtBothDensities(const std::function<QPixmap(qreal devicePixelRatio)> &pixmapAt);
    // A stroke with round ends and joins, 2 units wide unless asked.
    static QPen strokePen(const QColor &color, qreal width = 2.0);
    // The stroke pen of 2 units, no fill.
    static void setStrokePen(QPainter &painter, const QColor &color);
    // Draws `glyph` on the 24-unit grid with the painter's current pen.
    static void drawGlyph(QPainter &painter, Glyph glyph);
};
