#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms of the payment screen, drawn with QPainter on a 24-unit
// grid like the shared icons, so they need no icon font.
class PaymentIcons
{
public:
    enum class Shape { Cash, Bank, Qr, Card, Wallet, Gift, Split, Touch, Star, People, Tune, Badge, Plus, Minus };

    static QPixmap pixmap(Shape shape, const QColor &color, int size);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
};
