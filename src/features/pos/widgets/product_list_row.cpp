/*
 * Paints a product as a full-width strip on top of the tile base. The thumbnail goes to the left;
 * the price and the optional servings badge are laid out from the right edge inwards, and the name
 * and category get the width that is left. The variable right carries this: it must be lowered
 * past one piece before the next is placed.
 */
#include "features/pos/widgets/product_list_row.h"

#include "ui/widgets/qiv_theme.h"

#include <QPainter>

namespace {

QFont listRowFont(int pixelSize, QFont::Weight weight)
{
    QFont font(QivTheme::textFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

// The picture is requested at 150 pixels, three times the thumbnail's side, and fitted to the
// thumbnail when painted.
ProductListRow::ProductListRow(Data data, ProductImageCache *images, QWidget *parent)
    : ProductTile(std::move(data), images, QSize(150, 150), parent)
{
    setObjectName(QStringLiteral("productListRow"));
}

void ProductListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the one-pixel border on whole pixels instead of across two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QivTheme::border(), 1));
    painter.drawRoundedRect(frame, 10, 10);

    const QRectF thumb(frame.left() + 8, frame.center().y() - kThumbSize / 2.0, kThumbSize, kThumbSize);
    drawPicture(painter, thumb, 8);

    static const QFont priceFont = listRowFont(14, QFont::Bold);
    static const QFont nameFont = listRowFont(14, QFont::DemiBold);
    static const QFont categoryFont = listRowFont(11, QFont::Normal);
    static const QFont badgeFont = listRowFont(11, QFont::Bold);
    const QFontMetricsF priceMetrics(priceFont);
    const qreal priceWidth = priceMetrics.horizontalAdvance(data().priceText) + 4;
    qreal right = frame.right() - 12;
    painter.setFont(priceFont);
    painter.setPen(QivTheme::amber());
    painter.drawText(QRectF(right - priceWidth, frame.top(), priceWidth, frame.height()),
        Qt::AlignRight | Qt::AlignVCenter, data().priceText);
    // Moves past the price and a 10-pixel gap: from 387.5 with a priceWidth of 84, the badge's
    // right edge lands at 293.5.
    right -= priceWidth + 10;

    if (data().servings) {
        const QString text = QStringLiteral("Sisa %1").arg(*data().servings);
        const QFontMetricsF metrics(badgeFont);
        const QRectF badge(right - metrics.horizontalAdvance(text) - 14, frame.center().y() - 11,
            metrics.horizontalAdvance(text) + 14, 22);
        // 5 servings or fewer turn the badge amber with white text; 6 already gets the normal
        // colours.
        const bool low = *data().servings <= 5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(low ? QivTheme::amber() : QivTheme::primaryFill());
        painter.drawRoundedRect(badge, 6, 6);
        painter.setFont(badgeFont);
        painter.setPen(low ? Qt::white : QivTheme::primary());
        painter.drawText(badge, Qt::AlignCenter, text);
        right = badge.left() - 10;
    }

    const qreal left = thumb.right() + 12;
    // A wide price and badge can push right past left; the floor of 10 keeps the width positive.
    const qreal width = qMax<qreal>(10, right - left);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF categoryMetrics(categoryFont);
    const qreal block = nameMetrics.height() + categoryMetrics.height() + 2;
    const qreal top = frame.center().y() - block / 2;
    painter.setFont(nameFont);
    painter.setPen(QivTheme::textOnSurface());
    painter.drawText(QRectF(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(data().product.name, Qt::ElideRight, width));
    painter.setFont(categoryFont);
    painter.setPen(QivTheme::textSecondary());
    painter.drawText(QRectF(left, top + nameMetrics.height() + 2, width, categoryMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        categoryMetrics.elidedText(data().product.categoryName.value_or(QString()), Qt::ElideRight, width));
}
