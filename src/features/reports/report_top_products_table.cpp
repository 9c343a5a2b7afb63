/*
 * Builds the whole card in its constructor: a single message for an empty list, otherwise a title
 * over a grid of labels with one line for each product. The rows are turned into label texts there
 * and the list isn't kept, so other data needs a new widget. Nothing is sorted here; a product's
 * rank is its position in the list, which must come in with the best seller first.
 */
#include "features/reports/report_top_products_table.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// How many leading ranks get the red badge.
constexpr int kPodium = 3;

// Callers pass the horizontal alignment; vertical centring is added here, which keeps the cells of
// a line level.
QLabel *topProductsCell(const QString &text, QWidget *parent, Qt::Alignment alignment, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(style);
    // Allows a cell to be narrower than its text, so a long product name can't force its column
    // wider and upset the proportions of the grid.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

ReportTopProductsTable::ReportTopProductsTable(const QList<DeviceSalesReport::ProductRow> &rows, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("reportTopProducts"));
    QivTheme::setRole(this, QivTheme::Role::Card);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    if (rows.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Belum ada data produk"), this);
        empty->setObjectName(QStringLiteral("reportTopProductsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(empty, QivTheme::Role::Faint);
        layout->addWidget(empty);
        // Leaves the card with the message alone, without title or column headings.
        return;
    }

    auto *title = new QLabel(QStringLiteral("Produk Terlaris"), this);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // The rank column has no stretch and keeps 28 px, room for the 24 px badge. The other three
    // share the rest: of 600 px left over, the product gets about 300, the quantity 100 and the
    // revenue 200.
    grid->setColumnMinimumWidth(0, 28);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 2);
    const QString heading
        = QivTheme::css(QStringLiteral("color: @textSecondary; font-weight: 600; font-size: @fontSm;"));
    grid->addWidget(topProductsCell(QStringLiteral("#"), this, Qt::AlignLeft, heading), 0, 0);
    grid->addWidget(topProductsCell(QStringLiteral("Produk"), this, Qt::AlignLeft, heading), 0, 1);
    grid->addWidget(topProductsCell(QStringLiteral("Qty"), this, Qt::AlignRight, heading), 0, 2);
    grid->addWidget(topProductsCell(QStringLiteral("Pendapatan"), this, Qt::AlignRight, heading), 0, 3);

    const QString body = QivTheme::css(QStringLiteral("color: @textOnSurface; font-size: @fontMd;"));
    for (int i = 0; i < rows.size(); ++i) {
        const DeviceSalesReport::ProductRow &row = rows[i];
        // `i` counts from 0, so index 2 is rank 3 and still red, while index 3 is rank 4 and grey.
        const bool podium = i < kPodium;
        auto *rank = topProductsCell(QString::number(i + 1), this, Qt::AlignCenter,
            QivTheme::css(podium
                    ? QStringLiteral("background: @dangerSoft; color: @danger; border-radius: @radiusBadge; "
                                     "font-weight: 700; font-size: @fontXs;")
                    : QStringLiteral("background: @subtleFill; color: @textSecondary; "
                                     "border-radius: @radiusBadge; font-weight: 700; font-size: @fontXs;")));
        rank->setObjectName(QStringLiteral("reportRank"));
        // The colours come from the style sheet above; the property just records the same choice
        // on the widget.
        rank->setProperty("podium", podium);
        rank->setFixedSize(24, 24);
        // Grid row 0 holds the headings, so the product at index i goes into row i + 1.
        grid->addWidget(rank, i + 1, 0);
        auto *name = topProductsCell(row.name, this, Qt::AlignLeft, body);
        name->setObjectName(QStringLiteral("reportProductName"));
        grid->addWidget(name, i + 1, 1);
        // Quantities are shown as whole numbers, with halves rounded away from zero: 2.4 reads 2
        // and 2.5 reads 3.
        grid->addWidget(topProductsCell(QString::number(std::llround(row.qty)), this, Qt::AlignRight, body), i + 1, 2);
        auto *revenue = topProductsCell(CurrencyFormatter::format(row.revenue), this, Qt::AlignRight, body);
        revenue->setObjectName(QStringLiteral("reportProductRevenue"));
        grid->addWidget(revenue, i + 1, 3);
    }
    layout->addLayout(grid);
}
