/*
 * Shows a ranked list of products in a titled card, or a short text when there are none. The
 * constructor builds the frame and the hidden empty text; each setProducts() call then matches the
 * number of rows to the list and rewrites their texts. A row's badge is set once by makeRow(), so
 * rows are added and removed only at the end, which keeps position and rank in step.
 */
#include "features/dashboard/dashboard_top_products.h"

#include "features/dashboard/dashboard_panel_parts.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *rankBadge(int rank)
{
    auto *badge = new QLabel(QString::number(rank));
    badge->setObjectName(QStringLiteral("rankBadge"));
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    const bool podium = rank <= 3;
    badge->setProperty("podium", podium);
    // The colour names go in before css() sees the text, so that it can resolve them with the
    // rest: ranks 1 to 3 get the highlighted pair, rank 4 onwards the muted one.
    badge->setStyleSheet(
        QivTheme::css(QStringLiteral("QLabel { border-radius: 8px; font-weight: 700; color: %1; "
                                     "background: %2; }")
                          .arg(podium ? "@secondary" : "@textSecondary", podium ? "@dangerSoft" : "@subtleFill")));
    return badge;
}

} // namespace

DashboardTopProducts::DashboardTopProducts(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("topProducts"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *inner = nullptr;
    outer->addWidget(DashboardPanelParts::card(this, &inner));
    inner->addLayout(DashboardPanelParts::titleRow(
        DashboardIcons::Shape::Trend, QStringLiteral("Produk Terlaris"), QString(), nullptr));
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    inner->addLayout(m_body);
    inner->addStretch(1);
    m_empty
        = DashboardPanelParts::emptyText(QStringLiteral("Belum ada penjualan hari ini"), QStringLiteral("topEmpty"));
    // Hidden explicitly, so neither rows nor this text show before the first setProducts().
    m_empty->hide();
    m_body->addWidget(m_empty);
}

void DashboardTopProducts::setProducts(const QList<DashboardTopProduct> &products)
{
    m_empty->setVisible(products.isEmpty());
    // Deleting the row's widget also takes it out of the layout and destroys its labels;
    // takeLast() drops the pointers to them in the same step.
    while (m_rows.size() > products.size())
        delete m_rows.takeLast().widget;
    while (m_rows.size() < products.size()) {
        // The rank is taken from the size before the append: with two rows present the new one
        // gets rank 3.
        m_rows.append(makeRow(int(m_rows.size()) + 1));
        m_body->addWidget(m_rows.last().widget);
    }
    // Both lists have the same length here, so each product has its row.
    for (int i = 0; i < products.size(); ++i) {
        const DashboardTopProduct &product = products[i];
        const Row &row = m_rows[i];
        row.emoji->setText(product.emoji);
        row.name->setText(product.name);
        row.name->setToolTip(product.name);
        row.sold->setText(QStringLiteral("%1 terjual").arg(product.qty));
        row.revenue->setText(CurrencyFormatter::formatCompact(product.revenue));
    }
}

// The returned widget has no parent yet; the caller has to put it into a layout, which then makes
// it a child. The labels become children of the row in the same way.
DashboardTopProducts::Row DashboardTopProducts::makeRow(int rank)
{
    Row row;
    row.widget = new QWidget;
    row.widget->setObjectName(QStringLiteral("topProductRow"));
    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(rankBadge(rank));
    row.emoji = new QLabel;
    QivTheme::setRole(row.emoji, QivTheme::Role::Body, QivTheme::FontSize::Display);
    line->addWidget(row.emoji);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    row.name = new QLabel;
    row.name->setObjectName(QStringLiteral("topProductName"));
    row.name->setMinimumWidth(40);
    // Ignored keeps a long name from widening the row; it is cut to the space left, and the
    // tooltip set in setProducts() shows it whole.
    row.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QivTheme::setRole(row.name, QivTheme::Role::Label);
    texts->addWidget(row.name);
    row.sold = new QLabel;
    row.sold->setObjectName(QStringLiteral("topProductQty"));
    QivTheme::setRole(row.sold, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    texts->addWidget(row.sold);
    line->addLayout(texts, 1);
    row.revenue = new QLabel;
    row.revenue->setObjectName(QStringLiteral("topProductRevenue"));
    row.revenue->setStyleSheet(QivTheme::css(QStringLiteral("font-weight: 700; color: @primary;")));
    line->addWidget(row.revenue);
    return row;
}
