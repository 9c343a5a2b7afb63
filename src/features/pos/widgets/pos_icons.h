#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The selling screen's own pictograms, drawn with QPainter on a 24 x 24 grid
// like the shared ones, so they need no icon font.
class PosIcons
{
public:
    enum class Shape {
        Search,
        Clear,
        Scan,
        Inventory,
        ViewList,
        GridSmall,
        GridTiles,
        GridRows,
        Category,
        Plus,
        Cart,
        Refresh,
        Food,
        SearchOff,
        Error,
        Delete,
        Info,
        CheckCircle,
        Check,
        Minus,
        Swap, // two opposite arrows: the order type can change
        Tag, // a price tag, outlined
        TagFilled, // the same tag filled: a promo is applied
        Star,
        // The order types of the cart's menu.
        TypeOther,
        TypeTable,
        TypeCustomer,
        TypeTakeaway,
        TypeDelivery,
        TypeReservation,
        TypeBilling,
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
    static void paint(QPainter &painter, Shape shape, const QColor &color, const QRectF &box);
    // The pictogram of an order type id; TypeOther for one without its own.
    static Shape orderTypeShape(const QString &orderTypeId);
    // A menu entry's leading mark: a dot and the type's pictogram, both in its colour.
    static QPixmap orderTypeMark(const QString &orderTypeId, const QColor &color, qreal devicePixelRatio = 2.0);
};
