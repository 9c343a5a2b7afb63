#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms of the sign-in screens, the login QR page and the scanner,
// drawn with QPainter so they need no icon font and stay sharp at any size.
class LoginIcons
{
public:
    enum class Shape { Person, Lock, Eye, EyeOff, QrScanner, QrCode, Storefront, Error, Camera };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
};
