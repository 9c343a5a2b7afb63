#pragma once

#include <QColor>
#include <QPixmap>

// The few pictograms of the shared dialogs and pads, drawn with QPainter so
// they need no icon font and stay sharp at any size.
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
    };

    static QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio = 1.0);
};
