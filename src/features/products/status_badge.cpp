/*
 * Shows availability as a badge in two ways: a styled label for ordinary layouts, and paint() for
 * rows drawn with a painter. Both take their word from text(), and sizeFor() gives the painted box
 * its size.
 */
#include "features/products/status_badge.h"

#include "ui/widgets/qiv_theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The same padding as "3px 8px" in the label's style sheet; change both together.
constexpr int kBadgePadX = 8;
constexpr int kBadgePadY = 3;

} // namespace

StatusBadge::StatusBadge(bool available, QWidget *parent) : QLabel(text(available), parent)
{
    setObjectName(QStringLiteral("statusBadge"));
    setStyleSheet(
        QivTheme::css(QStringLiteral("background: %1; color: %2; border-radius: @radiusBadge; padding: 3px 8px; "
                                     "font-size: @fontXs; font-weight: 700;")
                          .arg(available ? QStringLiteral("@successFill") : QStringLiteral("@dangerSoft"),
                              available ? QStringLiteral("@success") : QStringLiteral("@danger"))));
}

QString StatusBadge::text(bool available)
{
    return available ? QStringLiteral("Aktif") : QStringLiteral("Habis");
}

QSize StatusBadge::sizeFor(bool available, const QFont &font)
{
    // A word 30 wide in a font 12 high gives 30 + 2 * 8 = 46 by 12 + 2 * 3 = 18.
    const QFontMetrics metrics(font);
    return { metrics.horizontalAdvance(text(available)) + 2 * kBadgePadX, metrics.height() + 2 * kBadgePadY };
}

QRect StatusBadge::paint(QPainter &painter, const QPoint &topRight, bool available, const QFont &font)
{
    const QSize size = sizeFor(available, font);
    // Grows to the left: with topRight.x() at 200 and a width of 46 the box starts at 154.
    const QRect box(QPoint(topRight.x() - size.width(), topRight.y()), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(available ? QivTheme::successFill() : QivTheme::dangerSoft());
    painter.drawRoundedRect(box, 6, 6);
    painter.setFont(font);
    painter.setPen(available ? QivTheme::success() : QivTheme::danger());
    painter.drawText(box, Qt::AlignCenter, text(available));
    painter.restore();
    return box;
}
