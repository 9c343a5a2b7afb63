/*
 * Paints a product as a card on top of the tile base, which supplies the data, the picture and the
 * press handling. Painting runs from back to front: shadow, white frame, picture, the two badges
 * over the picture, then name and price below it. Positions hang on the picture rectangle, whose
 * height is what the text leaves over.
 */
#include "features/pos/widgets/product_card.h"

#include "ui/widgets/qiv_theme.h"

#include <QPainter>
#include <QPainterPath>

ProductCard::ProductCard(Data data, ProductImageCache *images, QWidget *parent)
    : ProductTile(std::move(data), images, QSize(kPictureSize, kPictureSize), parent)
{
    setObjectName(QStringLiteral("productCard"));
}

void ProductCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left around the card and two below, so the border and the shadow shifted down
    // by 1.5 stay inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -2);
    // A soft shadow: one offset, faint outline under the card.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QivTheme::shade(14));
    painter.drawRoundedRect(frame.translated(0, 1.5), 10, 10);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QivTheme::border(), 1));
    painter.drawRoundedRect(frame, 10, 10);

    // Set after the frame is painted, so the white card stays solid while what follows is faded,
    // badges included.
    if (!data().product.isAvailable)
        painter.setOpacity(0.4);
    const qreal pad = 6;
    const QFontMetricsF priceMetrics(priceFont());
    // The 10 covers the 5 above the name, the 2 above the price and 3 spare. With a price height
    // of 16 the text takes 54, so a frame 200 high leaves 200 - 12 - 54 = 134 for the picture.
    const qreal textHeight = kNameBoxHeight + priceMetrics.height() + 10;
    const QRectF picture(frame.left() + pad, frame.top() + pad, frame.width() - 2 * pad,
        qMax<qreal>(10, frame.height() - 2 * pad - textHeight));
    drawPicture(painter, picture, 7);

    if (data().badge) {
        painter.setFont(stockBadgeFont());
        const QFontMetricsF metrics(stockBadgeFont());
        const QRectF badge(picture.left() + 5, picture.top() + 5, metrics.horizontalAdvance(data().badge->text) + 10,
            metrics.height() + 4);
        QColor fill = badgeColor(data().badge->level);
        fill.setAlphaF(0.88);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge, 5, 5);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, data().badge->text);
    }
    if (data().inCart > 0) {
        // A 22-pixel circle starting 27 from the right edge keeps the same 5-pixel gap as the
        // stock badge.
        const QRectF circle(picture.right() - 27, picture.top() + 5, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QivTheme::shade(40));
        painter.drawEllipse(circle.translated(0, 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        painter.setFont(qtyBadgeFont());
        painter.setPen(QivTheme::primary());
        painter.drawText(circle, Qt::AlignCenter, CatalogueRules::quantityText(data().inCart));
    }

    const QRectF nameBox(picture.left(), picture.bottom() + 5, picture.width(), kNameBoxHeight);
    drawTwoLines(painter, nameBox, data().product.name, nameFont(), QivTheme::textOnSurface());
    painter.setFont(priceFont());
    painter.setPen(QivTheme::error());
    painter.drawText(QRectF(picture.left(), nameBox.bottom() + 2, picture.width(), priceMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, priceMetrics.elidedText(data().priceText, Qt::ElideRight, picture.width()));
}
