#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictures of the receipt and printer pages that the shared set lacks,
// drawn in outline on the shared 24-unit canvas.
class PrintingIcons
{
public:
    enum class Shape {
        Till,
        KnifeFork,
        Cocktail,
        Checklist,
        Tag,
        Printer,
        Wifi,
        Usb,
        Bluetooth,
        Link,
        LinkOff,
        Gear,
        Refresh,
        Plus,
        Minus,
        Timer,
        Info,
        Receipt,
        Percent,
        Lock,
        Radar,
        Check,
        Tap,
        Restaurant,
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(Shape shape, const QColor &color, int size = 20);
};
