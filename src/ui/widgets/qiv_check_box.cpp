/*
 * Paints a check box by hand, with sizeHint() and paintEvent() sharing kBox and kBoxTextGap so
 * that the room asked for and the place where the words start change together.
 */
#include "ui/widgets/qiv_check_box.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QPainter>

namespace {
constexpr int kBox = 20;
constexpr int kBoxTextGap = 8;
} // namespace

QivCheckBox::QivCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize QivCheckBox::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The words start at x 29 (1 + 20 + 8), so a text 100 pixels wide asks for 130 and keeps one
    // pixel spare on the right.
    return { kBox + kBoxTextGap + metrics.horizontalAdvance(text()) + 2, qMax(kBox + 4, metrics.height() + 4) };
}

void QivCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Box, ring and words share this ink, so a disabled box takes the palette's disabled colour as
    // a whole.
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    const QRectF box(1, (height() - kBox) / 2.0, kBox, kBox);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(box, 5, 5);
        // The tick in the app's accent, or white when the box itself is dark.
        const QColor tick = ink.lightnessF() > 0.6 ? QivTheme::primary() : QColor(Qt::white);
        painter.drawPixmap(
            box.topLeft(), QivIcons::pixmap(QivIcons::Shape::CheckMark, tick, kBox, devicePixelRatioF()));
    } else {
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by one pixel, the 2-pixel pen ends on the box's edge, so the outline is as
        // large as the filled square.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    }
    if (hasFocus()) {
        QColor ring = ink;
        ring.setAlphaF(0.35);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 6, 6);
    }
    painter.setPen(ink);
    const QRect words(kBox + kBoxTextGap + 1, 0, width() - kBox - kBoxTextGap - 1, height());
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, text());
}
