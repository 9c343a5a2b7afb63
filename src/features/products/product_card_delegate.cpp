/*
 * Paints a product row straight from ProductListModel and turns left-button releases on it into
 * open or delete signals. cardRect() and binRect() derive the geometry from the row rectangle, and
 * both paint() and editorEvent() use them, so what is drawn and what reacts to a tap stay in step.
 * Whether the bin exists is asked of the m_showsBin callback at each paint and each tap, not
 * stored. Pictures come from the image cache, with the category emoji as the fallback.
 */
#include "features/products/product_card_delegate.h"

#include "features/products/product_list_model.h"
#include "features/products/status_badge.h"
#include "services/pos/product_image_cache.h"
#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCardMargin = 6;
constexpr int kPad = 12;
constexpr int kBinSize = 28;

// A 400 by 98 row at the origin gives a card from x 12 to 387 and from y 6 to 91, so 376 by 86
// pixels; the margins make the gap between neighbouring cards.
QRect cardRect(const QRect &row)
{
    return row.adjusted(12, kCardMargin, -12, -kCardMargin);
}

} // namespace

ProductCardDelegate::ProductCardDelegate(ProductImageCache *images, std::function<bool()> showsBin, QObject *parent)
    : QStyledItemDelegate(parent), m_images(images), m_showsBin(std::move(showsBin))
{ }

// The 24 pixels leave room for the 20-pixel chevron and a small gap. In a 400 by 98 row at the
// origin the bin starts at x 323, y 51 and ends at x 350, while the chevron starts at x 355.
QRect ProductCardDelegate::binRect(const QRect &rowRect)
{
    const QRect card = cardRect(rowRect);
    return { card.right() - kPad - 24 - kBinSize, card.bottom() - kPad - kBinSize, kBinSize, kBinSize };
}

void ProductCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is read through itemAt(), so the view must use ProductListModel directly; with a
    // proxy model in between nothing is painted.
    const auto *model = qobject_cast<const ProductListModel *>(index.model());
    if (!model)
        return;
    const ProductListItem &item = model->itemAt(index.row());
    const QRect card = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QivTheme::border(), 1));
    painter->setBrush(QivTheme::surface());
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps its straight
    // edges sharp under antialiasing.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect tile(card.left() + kPad, card.center().y() - kTile / 2, kTile, kTile);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 10, 10);
    painter->fillPath(tileShape, QivTheme::subtleFill());
    QImage picture;
    if (item.photoPath && m_images)
        picture = m_images->request(*item.photoPath, tile.size());
    if (!picture.isNull()) {
        painter->save();
        painter->setClipPath(tileShape);
        // Covers the tile and lets the clip cut the overhang: a 140 by 70 picture keeps its size
        // on the 70-pixel tile and loses 35 pixels on each side.
        const QSize scaled = picture.size().scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        QRect target(QPoint(0, 0), scaled);
        target.moveCenter(tile.center());
        painter->drawImage(target, picture);
        // A photo that is neither ready nor failed matches neither branch, so the tile stays plain
        // instead of flashing the emoji first.
        painter->restore();
    } else if (!item.photoPath || !m_images
        || m_images->state(*item.photoPath, tile.size()) == ProductImageCache::State::Failed) {
        // A photo that cannot be shown (gone, outside the till's folders,
        // too large) falls back to the category picture.
        QFont emoji = painter->font();
        emoji.setPixelSize(30);
        painter->setFont(emoji);
        painter->setPen(QivTheme::textOnSurface());
        painter->drawText(tile, Qt::AlignCenter, index.data(ProductListModel::EmojiRole).toString());
    }

    const QFont badgeFont = QivTheme::textFont(8, QFont::Bold);
    const QRect badge
        = StatusBadge::paint(*painter, QPoint(card.right() - kPad, card.top() + kPad), item.available, badgeFont);
    const int textLeft = tile.right() + kPad;
    const int textRight = badge.left() - kPad;
    // The text ends where the badge begins; on a very narrow row the width stops at zero rather
    // than going negative.
    const QRect textBox(textLeft, card.top() + kPad, qMax(0, textRight - textLeft), card.height() - 2 * kPad);
    painter->setFont(QivTheme::textFont(11, QFont::Bold));
    painter->setPen(QivTheme::textOnSurface());
    const QFontMetrics nameMetrics(painter->font());
    painter->drawText(QRect(textBox.left(), textBox.top(), textBox.width(), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(item.name, Qt::ElideRight, textBox.width()));
    painter->setFont(QivTheme::textFont(9, QFont::Normal));
    painter->setPen(QivTheme::textSecondary());
    const QFontMetrics lineMetrics(painter->font());
    const int lineTop = textBox.top() + nameMetrics.height() + 4;
    painter->drawText(QRect(textBox.left(), lineTop, textBox.width(), lineMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, lineMetrics.elidedText(item.subtitle, Qt::ElideRight, textBox.width()));
    painter->setFont(QivTheme::textFont(11, QFont::Bold));
    painter->setPen(QivTheme::secondary());
    painter->drawText(QRect(textBox.left(), lineTop + lineMetrics.height() + 4, textBox.width(), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, CurrencyFormatter::format(item.price));

    const QRect chevron(card.right() - kPad - 20, card.bottom() - kPad - 24, 20, 24);
    painter->drawPixmap(chevron.topLeft() + QPoint(0, 2),
        CatalogueIcons::pixmap(
            CatalogueIcons::Shape::Chevron, QivTheme::textFaint(), 20, painter->device()->devicePixelRatioF()));
    if (m_showsBin && m_showsBin()) {
        const QRect bin = binRect(option.rect);
        painter->drawPixmap(bin.topLeft() + QPoint(4, 4),
            CatalogueIcons::pixmap(
                CatalogueIcons::Shape::Bin, QivTheme::danger(), 20, painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), kRowHeight };
}

// Acts on release inside the card only, so the margins between cards do nothing. Returning true
// marks the event as handled. With the bin hidden, a tap on its place opens the product like the
// rest of the card.
bool ProductCardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !cardRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    if (m_showsBin && m_showsBin() && binRect(option.rect).contains(mouse->position().toPoint()))
        Q_EMIT deleteRequested(index.row());
    else
        Q_EMIT openRequested(index.row());
    return true;
}
