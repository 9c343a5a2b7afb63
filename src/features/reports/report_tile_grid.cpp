/*
 * Places the tiles by hand instead of through a layout, from the grid's width alone. place() sets
 * the geometry after each added tile and each resize, and heightForWidth() repeats the same
 * arithmetic to tell the height the rows need. The two must stay in step, or the last row is cut
 * off or a gap is left under it.
 */
#include "features/reports/report_tile_grid.h"

#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

int tileWidthFor(int width, int columns)
{
    // The gaps come off first: 800 px in four columns gives (800 - 30) / 4 = 192 px a tile. The
    // lower bound of 1 keeps a very narrow grid from getting zero or negative sizes.
    return std::max(1, (width - ReportTileGrid::kSpacing * (columns - 1)) / columns);
}

} // namespace

ReportTileGrid::ReportTileGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportTileGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReportTileGrid::addTile(const QString &title, const QString &value, const QIcon &icon, const QColor &accent)
{
    auto *tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("reportTile"));
    QivTheme::setRole(tile, QivTheme::Role::Card);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    auto *badge = new QLabel(tile);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icon.pixmap(20, 20));
    // HexArgb writes the alpha into the colour string; the default format would drop it and paint
    // the square solid.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                             .arg(QivTheme::withAlpha(accent, 31).name(QColor::HexArgb)));
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *valueLabel = new QLabel(value, tile);
    valueLabel->setObjectName(QStringLiteral("reportTileValue"));
    QivTheme::setRole(valueLabel, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    // Lets the label become narrower than its text; the tooltip still gives the whole value.
    valueLabel->setMinimumWidth(1);
    valueLabel->setToolTip(value);
    auto *titleLabel = new QLabel(title, tile);
    titleLabel->setObjectName(QStringLiteral("reportTileTitle"));
    QivTheme::setRole(titleLabel, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    titleLabel->setMinimumWidth(1);
    texts->addStretch();
    texts->addWidget(valueLabel);
    texts->addWidget(titleLabel);
    texts->addStretch();
    row->addLayout(texts, 1);
    m_tiles.append(tile);
    place();
}

int ReportTileGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up, so five tiles in four columns take (5 + 3) / 4 = 2 rows. At 800 px each is 77 px
    // tall, 192 / 2.5 rounded, and the grid needs 2 * 77 + 10 = 164 px.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    const int tileHeight = int(std::lround(tileWidthFor(width, columns) / ratioFor(width)));
    // With no tiles the row count is 0, and the max() keeps the gaps from adding a negative
    // height.
    return rows * tileHeight + std::max(0, rows - 1) * kSpacing;
}

QSize ReportTileGrid::sizeHint() const
{
    // The lower bound keeps a grid that is still very narrow from hinting at the height of tiny
    // tiles.
    const int width = std::max(this->width(), 320);
    return { width, heightForWidth(width) };
}

void ReportTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ReportTileGrid::place()
{
    const int perRow = columns();
    const int tileWidth = tileWidthFor(width(), perRow);
    const int tileHeight = int(std::lround(tileWidth / ratioFor(width())));
    for (int i = 0; i < m_tiles.size(); ++i) {
        // Tiles fill row by row. At 800 px the tile with index 5 is in column 1 of row 1, at x =
        // 202 and y = 87.
        const int x = (i % perRow) * (tileWidth + kSpacing);
        const int y = (i / perRow) * (tileHeight + kSpacing);
        m_tiles[i]->setGeometry(x, y, tileWidth, tileHeight);
    }
    const int wanted = heightForWidth(width());
    // A new minimum height can cause another resize and so another place(). The height depends on
    // width and tile count alone, so the comparison ends that chain once the width settles.
    if (minimumHeight() != wanted) {
        setMinimumHeight(wanted);
        updateGeometry();
    }
}
