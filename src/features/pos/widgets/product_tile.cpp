/*
 * Holds what cards and list rows share: preparing a row's display data, loading its picture,
 * drawing helpers, and telling a tap from a long press. dataFor gathers the texts and values
 * before a tile is built; the constructor requests the picture and, if it is still loading, waits
 * for the cache's settled signal to repaint. A press starts a timer, and release, movement or the
 * timer decides the outcome through m_pressed and m_longPressFired. Subclasses do the painting
 * with the helpers here.
 */
#include "features/pos/widgets/product_tile.h"

#include "services/pos/product_image_cache.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

QFont tileFont(int pixelSize, QFont::Weight weight)
{
    QFont font(QivTheme::textFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

ProductTile::Data ProductTile::dataFor(const CatalogueRow &row, const QList<CategoryRecord> &categories,
    const std::optional<QHash<QString, double>> &priceOverrides, double inCart)
{
    Data data;
    data.product = CatalogueRules::productForTile(row, categories, priceOverrides);
    data.priceText = CurrencyFormatter::format(data.product.price);
    data.badge = CatalogueRules::cardBadge(row);
    data.servings = CatalogueRules::listServings(row);
    data.inCart = inCart;
    data.initials = CatalogueRules::initials(row.name.value_or(QString()));
    // The row's own photo wins over the product's first one; with neither, pictureSource stays
    // empty and the initials are drawn.
    const QString photoPath = row.photoPath.value_or(QString());
    if (!photoPath.isEmpty())
        data.pictureSource = photoPath;
    else if (!data.product.photos.isEmpty())
        data.pictureSource = data.product.photos.constFirst();
    return data;
}

ProductTile::ProductTile(Data data, ProductImageCache *images, QSize pictureBox, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_images(images), m_pictureBox(pictureBox)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::PointingHandCursor);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressed)
            return;
        m_longPressFired = true;
        Q_EMIT longPressed();
    });
    if (m_images && !m_data.pictureSource.isEmpty()) {
        m_pictureKey = ProductImageCache::keyFor(m_data.pictureSource, m_pictureBox);
        m_picture = m_images->request(m_data.pictureSource, m_pictureBox);
        // Asked after the request, so a known failure is not waited for. The signal is connected
        // only while the outcome is still open.
        m_pictureFailed = m_images->state(m_data.pictureSource, m_pictureBox) == ProductImageCache::State::Failed;
        if (m_picture.isNull() && !m_pictureFailed)
            connect(m_images, &ProductImageCache::settled, this, &ProductTile::onPictureSettled);
    }
}

void ProductTile::onPictureSettled(const QString &key)
{
    // The signal also reports pictures other tiles asked for, so a foreign key is skipped.
    if (key != m_pictureKey || !m_images)
        return;
    // One report is enough: a null image after this counts as failed, and the initials stay.
    disconnect(m_images, &ProductImageCache::settled, this, &ProductTile::onPictureSettled);
    m_picture = m_images->request(m_data.pictureSource, m_pictureBox);
    m_pictureFailed = m_picture.isNull();
    update();
}

const QFont &ProductTile::nameFont()
{
    static const QFont font = tileFont(12, QFont::DemiBold);
    return font;
}

const QFont &ProductTile::priceFont()
{
    static const QFont font = tileFont(13, QFont::Bold);
    return font;
}

const QFont &ProductTile::qtyBadgeFont()
{
    static const QFont font = tileFont(10, QFont::Bold);
    return font;
}

const QFont &ProductTile::stockBadgeFont()
{
    static const QFont font = [] {
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(10);
        mono.setWeight(QFont::Bold);
        return mono;
    }();
    return font;
}

const QFont &ProductTile::initialsFont()
{
    static const QFont font = tileFont(22, QFont::Bold);
    return font;
}

QColor ProductTile::badgeColor(CatalogueRules::StockLevel level)
{
    switch (level) {
    case CatalogueRules::StockLevel::Plenty:
        return QivTheme::emerald();
    case CatalogueRules::StockLevel::Low:
        return QivTheme::amber();
    case CatalogueRules::StockLevel::Out:
        break;
    }
    // Reached by Out, and by a value outside the enum.
    return QivTheme::error();
}

void ProductTile::drawTwoLines(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
    const QColor &color, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // A single word wider than the box is split too instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (lines.size() == 1) {
            // The second line takes the whole remaining text, not just what fits, so the elision
            // below has something to cut and shows an ellipsis.
            lines << text.mid(line.textStart());
            consumed = int(text.size());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // For the 12-pixel name font this is 13.8, so two lines take 27.6 and fit a box 28 high.
    const qreal lineHeight = font.pixelSize() > 0 ? font.pixelSize() * 1.15 : metrics.height();
    qreal y = box.top();
    for (int i = 0; i < lines.size(); ++i) {
        const QString shown
            = i == lines.size() - 1 ? metrics.elidedText(lines.at(i), Qt::ElideRight, box.width()) : lines.at(i);
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), int(alignment | Qt::AlignVCenter), shown);
        y += lineHeight;
    }
    painter.restore();
}

void ProductTile::drawPicture(QPainter &painter, const QRectF &box, qreal radius) const
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    if (!m_picture.isNull()) {
        const QSizeF source = m_picture.size();
        // The larger scale fills the box and crops the overhang evenly. A 300 by 200 picture in a
        // 100 by 100 box gives 0.5, so the middle 200 by 200 is drawn, starting at x = 50.
        const qreal scale = qMax(box.width() / source.width(), box.height() / source.height());
        const QSizeF shown(box.width() / scale, box.height() / scale);
        const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
            shown.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, m_picture, from);
    } else {
        // Used with no picture source, during loading and after a failure.
        painter.fillRect(box, QivTheme::border());
        QFont font = initialsFont();
        // A copy is shrunk, so the shared font keeps its 22 pixels; the 50-pixel list thumbnail
        // gets 16.
        if (box.height() < 60)
            font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(QivTheme::textFaint());
        painter.drawText(box, Qt::AlignCenter, m_data.initials);
    }
    painter.restore();
}

void ProductTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_longPressFired = false;
    m_pressAt = event->position().toPoint();
    m_longPress.start();
    event->accept();
}

void ProductTile::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && (event->position().toPoint() - m_pressAt).manhattanLength() > kMoveSlop) {
        // Past the slop the press is over for good: moving back neither taps nor long-presses
        // until a new press.
        m_pressed = false;
        m_longPress.stop();
    }
    // Left unaccepted, so the move goes on to the parent widgets.
    event->ignore();
}

void ProductTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Must be read before the flag is reset below. A release after a long press or outside the
    // tile is not a tap.
    const bool wasTap = m_pressed && !m_longPressFired && rect().contains(event->position().toPoint());
    m_pressed = false;
    m_longPress.stop();
    if (wasTap)
        Q_EMIT tapped();
    event->accept();
}
