/*
 * Shows the catalogue content on one of three stacked pages: empty catalogue, nothing found, or a
 * scrolling canvas whose tiles are placed by hand. setContent stores the rows and reserves an
 * empty slot for each; layoutTiles then works out columns and sizes, builds missing tiles in order
 * and positions them. Scrolling and resizing run layoutTiles again, so tiles appear as needed.
 * m_built counts the leading slots already built, and buildTile must be called with exactly that
 * index. An event filter on tiles, canvas and viewport turns a downward drag from the top into a
 * reload request.
 */
#include "features/pos/widgets/product_grid_view.h"

#include "features/pos/widgets/pos_icons.h"
#include "features/pos/widgets/product_card.h"
#include "features/pos/widgets/product_list_row.h"
#include "features/pos/widgets/product_tile_error.h"
#include "services/pos/catalogue_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Has a stretch above the icon only. The caller adds the closing one, after its own extra widgets,
// which keeps the group centred vertically.
QWidget *gridEmptyPage(PosIcons::Shape shape, const QString &text, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(PosIcons::pixmap(shape, QivTheme::textFaint(), 56));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("emptyStateText"));
    label->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(label, QivTheme::Role::Caption, QivTheme::FontSize::Lg);
    layout->addWidget(label);
    return page;
}

} // namespace

ProductGridView::ProductGridView(ProductImageCache *images, Columns columns, QWidget *parent)
    : QWidget(parent), m_images(images), m_columnRule(columns)
{
    setObjectName(QStringLiteral("productGrid"));
    setStyleSheet(QivTheme::css(QStringLiteral("#pullHint { color: @primary; font-size: @fontSm; padding: 6px; }"
                                               "#reloadButton { color: @primary; font-weight: 600; padding: 8px 14px;"
                                               " }")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pullHint = new QLabel(this);
    m_pullHint->setObjectName(QStringLiteral("pullHint"));
    m_pullHint->setAlignment(Qt::AlignCenter);
    m_pullHint->hide();
    layout->addWidget(m_pullHint);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    m_emptyCatalogue = gridEmptyPage(PosIcons::Shape::Food, QStringLiteral("Belum ada produk di database"), m_pages);
    auto *reload = new QPushButton(QStringLiteral("Muat Ulang"), m_emptyCatalogue);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setIcon(PosIcons::icon(PosIcons::Shape::Refresh, QivTheme::primary(), 18));
    reload->setFlat(true);
    connect(reload, &QPushButton::clicked, this, &ProductGridView::requestReload);
    auto *emptyLayout = static_cast<QVBoxLayout *>(m_emptyCatalogue->layout());
    emptyLayout->addWidget(reload, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_pages->addWidget(m_emptyCatalogue);

    m_notFound = gridEmptyPage(PosIcons::Shape::SearchOff, QStringLiteral("Produk tidak ditemukan"), m_pages);
    static_cast<QVBoxLayout *>(m_notFound->layout())->addStretch(1);
    m_pages->addWidget(m_notFound);

    m_scroll = new QScrollArea(m_pages);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutTiles sizes the canvas itself; a resizable scroll area would fit it to the viewport
    // instead.
    m_scroll->setWidgetResizable(false);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("productCanvas"));
    m_scroll->setWidget(m_canvas);
    QivTheme::setRole(m_scroll->viewport(), QivTheme::Role::Clear);
    QivTheme::setRole(m_canvas, QivTheme::Role::Clear);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_canvas->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
    m_pages->addWidget(m_scroll);
}

// Rebuilds only when the content differs from what is shown. The check for existing tiles matters:
// a first call with default content equals m_content, yet it must still pick an empty page.
void ProductGridView::setContent(Content content)
{
    // A sync reload that brought nothing new keeps the tiles: one may be
    // under the cashier's finger in the middle of a long press.
    if (content == m_content && !m_tiles.isEmpty())
        return;
    m_content = std::move(content);
    ++m_buildCount;
    clearTiles();
    if (m_content.rows.isEmpty()) {
        m_pages->setCurrentWidget(m_content.catalogueEmpty ? m_emptyCatalogue : m_notFound);
        return;
    }
    // One null pointer per row; a slot stays null until buildTile fills it.
    m_tiles = QList<QPointer<QWidget>>(m_content.rows.size());
    m_pages->setCurrentWidget(m_scroll);
    layoutTiles();
}

void ProductGridView::clearTiles()
{
    // Tiles go later: the tap that caused this rebuild is still being
    // delivered to one of them.
    for (const QPointer<QWidget> &tile : std::as_const(m_tiles)) {
        if (tile) {
            tile->hide();
            tile->deleteLater();
        }
    }
    m_tiles.clear();
    m_built = 0;
}

bool ProductGridView::showsEmptyCatalogue() const
{
    return m_pages->currentWidget() == m_emptyCatalogue;
}

bool ProductGridView::showsNotFound() const
{
    return m_pages->currentWidget() == m_notFound;
}

int ProductGridView::builtTileCount() const
{
    return m_built;
}

// Null for an index out of range and also for a row whose tile has not been built yet.
QWidget *ProductGridView::tile(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index).data() : nullptr;
}

QWidget *ProductGridView::ensureTile(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return nullptr;
    while (m_built <= index)
        buildTile(m_built);
    layoutTiles();
    return m_tiles.at(index);
}

// Turns one row into a child of the canvas. A std::exception thrown while preparing the data or
// constructing the tile is logged and an error tile takes its place, so one bad row does not stop
// the rest of the grid.
QWidget *ProductGridView::buildTile(int index)
{
    const CatalogueRow &row = m_content.rows.at(index);
    QWidget *tile = nullptr;
    try {
        const double inCart = m_content.cartQuantities.value(row.id, 0);
        ProductTile::Data data = ProductTile::dataFor(row, m_content.categories, m_content.priceOverrides, inCart);
        ProductTile *product = nullptr;
        if (m_content.asRows)
            product = new ProductListRow(std::move(data), m_images, m_canvas);
        else
            product = new ProductCard(std::move(data), m_images, m_canvas);
        // The lambdas copy the row, since m_content may be replaced while the tile is still alive.
        // The product comes from the tile's own data, which was prepared with the price overrides.
        connect(product, &ProductTile::tapped, this,
            [this, product, row] { Q_EMIT productTapped(row, product->data().product); });
        connect(product, &ProductTile::longPressed, this,
            [this, product, row] { Q_EMIT productLongPressed(row, product->data().product); });
        tile = product;
    } catch (const std::exception &failure) {
        QIV_DEBUG("PosScreen") << "Gagal render kartu produk id=" + row.id + ": " + QString::fromUtf8(failure.what())
                + QStringLiteral("\n(tanpa jejak tumpukan)");
        tile = new ProductTileError(row.name.value_or(QString()), m_canvas);
    }
    // A tile accepts its left presses, so without this filter a pull that starts on it would go
    // unseen.
    tile->installEventFilter(this);
    tile->show();
    m_tiles[index] = tile;
    m_built = index + 1;
    return tile;
}

void ProductGridView::layoutTiles()
{
    if (m_tiles.isEmpty())
        return;
    const int width = m_scroll->viewport()->width();
    int tileWidth = width;
    int tileHeight = ProductListRow::kHeight;
    int rowStep = ProductListRow::kHeight + ProductListRow::kGap;
    if (m_content.asRows) {
        m_columns = 1;
    } else {
        m_columns = m_columnRule == Columns::Sheet ? CatalogueRules::sheetColumns(width)
                                                   : CatalogueRules::gridColumns(m_content.gridSize, width);
        m_aspect = m_columnRule == Columns::Sheet ? 0.72 : CatalogueRules::cardAspect(m_content.gridSize, m_columns);
        // At 400 wide with 3 columns a card is (400 - 20) / 3 = 126 wide; with an aspect of 0.72
        // it is 175 high and lines are 185 apart.
        tileWidth = qMax(1, (width - kSpacing * (m_columns - 1)) / m_columns);
        tileHeight = int(tileWidth / m_aspect);
        rowStep = tileHeight + kSpacing;
    }
    // Rounds up: 10 tiles in 3 columns need (10 + 2) / 3 = 4 lines. The canvas height then drops
    // the gap after the last line, here 4 * 185 - 10 = 730.
    const int lines = (int(m_tiles.size()) + m_columns - 1) / m_columns;
    m_canvas->resize(width, qMax(0, lines * rowStep - (m_content.asRows ? ProductListRow::kGap : kSpacing)));
    // Build what the visible area and the 800 pixels below it need.
    const int bottom = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() + kBuildAhead;
    // With the view at the top, a viewport of 600 and a step of 185, bottom is 1400 and 1400 / 185
    // + 1 = 8 lines are wanted, capped at those that exist.
    const int neededLines = qMin(lines, bottom / qMax(1, rowStep) + 1);
    const int needed = qMin(int(m_tiles.size()), neededLines * m_columns);
    while (m_built < needed)
        buildTile(m_built);
    // Older tiles are placed again too, because a new width changes the columns and sizes. In row
    // mode the column is 0, so kSpacing has no effect here.
    for (int i = 0; i < m_built; ++i) {
        if (!m_tiles.at(i))
            continue;
        const int column = i % m_columns;
        const int line = i / m_columns;
        m_tiles.at(i)->setGeometry(column * (tileWidth + kSpacing), line * rowStep, tileWidth, tileHeight);
    }
}

void ProductGridView::buildVisible()
{
    // Tile positions are relative to the canvas, so once the last tile is built scrolling needs no
    // further layout.
    if (m_built < m_tiles.size())
        layoutTiles();
}

void ProductGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void ProductGridView::requestReload()
{
    Q_EMIT reloadRequested();
}

void ProductGridView::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    if (refreshing) {
        m_pullHint->setText(QStringLiteral("Memuat ulang..."));
        m_pullHint->show();
    } else {
        m_pullHint->hide();
    }
}

void ProductGridView::showPullHint(int distance)
{
    if (m_refreshing)
        return;
    // Up to 10 pixels counts as no pull, 11 to 69 asks to keep pulling, and from 70 on a release
    // will reload. During a refresh the loading text is left alone.
    if (distance <= 10) {
        m_pullHint->hide();
        return;
    }
    m_pullHint->setText(distance >= kPullDistance ? QStringLiteral("Lepas untuk memuat ulang")
                                                  : QStringLiteral("Tarik untuk memuat ulang"));
    m_pullHint->show();
}

bool ProductGridView::eventFilter(QObject *watched, QEvent *event)
{
    // The columns follow the viewport, which settles after this widget's own resize.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        layoutTiles();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A pull can start only with the list at its top, so dragging further down the list is not
        // taken for one.
        if (m_scroll->verticalScrollBar()->value() == 0 && mouse->button() == Qt::LeftButton)
            m_pullStartY = int(mouse->globalPosition().y());
        m_pullDistance = 0;
        break;
    }
    case QEvent::MouseMove:
        if (m_pullStartY) {
            // Global coordinates are used because the same drag may reach the filter through a
            // tile and then the canvas, whose local positions differ.
            m_pullDistance = int(static_cast<QMouseEvent *>(event)->globalPosition().y()) - *m_pullStartY;
            showPullHint(m_pullDistance);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pullStartY) {
            const bool pulled = m_pullDistance >= kPullDistance;
            // Cleared before the reload is requested, so the same release passing up to a parent
            // widget finds no pull and cannot ask twice.
            m_pullStartY.reset();
            m_pullDistance = 0;
            showPullHint(0);
            if (pulled && !m_refreshing)
                requestReload();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
