/*
 * Paints a framed tile with an error icon above a red text, which the constructor settles once and
 * painting only reads.
 */
#include "features/pos/widgets/product_tile_error.h"

#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/product_tile.h"
#include "ui/widgets/qiv_theme.h"

#include <QPainter>

// A name of blanks alone counts as missing; any other name is kept as given, outer blanks
// included.
ProductTileError::ProductTileError(const QString &name, QWidget *parent)
    : QWidget(parent), m_text(name.trimmed().isEmpty() ? QString::fromUtf8(kFallbackName) : name)
{
    setObjectName(QStringLiteral("productTileError"));
}

void ProductTileError::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(QivTheme::subtleFill());
    painter.setPen(QPen(QivTheme::dangerBorder(), 1));
    painter.drawRoundedRect(frame, 10, 10);
    const QColor red = QivTheme::error();
    const qreal iconSize = 28;
    // The icon ends on the vertical centre. In a tile 120 px high the centre is 60, so the icon
    // takes 32 to 60 and the text 66 to 96.
    const qreal top = frame.center().y() - iconSize;
    PosIcons::paint(
        painter, PosIcons::Shape::Error, red, QRectF(frame.center().x() - iconSize / 2, top, iconSize, iconSize));
    QFont font(QivTheme::textFamily());
    font.setPixelSize(11);
    ProductTile::drawTwoLines(painter, QRectF(frame.left() + 6, top + iconSize + 6, frame.width() - 12, 30), m_text,
        font, red, Qt::AlignHCenter);
}
