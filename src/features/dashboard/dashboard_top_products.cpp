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
}

void DashboardTopProducts::setProducts(const QList<DashboardTopProduct> &products)
{
    DashboardPanelParts::clear(m_body);
    if (products.isEmpty()) {
        m_body->addWidget(
            DashboardPanelParts::emptyText(QStringLiteral("Belum ada penjualan hari ini"), QStringLiteral("topEmpty")));
        return;
    }
    for (int i = 0; i < products.size(); ++i) {
        const DashboardTopProduct &product = products[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("topProductRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(rankBadge(i + 1));
        auto *emoji = new QLabel(product.emoji);
        QivTheme::setRole(emoji, QivTheme::Role::Body, QivTheme::FontSize::Display);
        line->addWidget(emoji);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel;
        name->setObjectName(QStringLiteral("topProductName"));
        name->setMinimumWidth(40);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(product.name);
        name->setToolTip(product.name);
        QivTheme::setRole(name, QivTheme::Role::Label);
        texts->addWidget(name);
        auto *sold = new QLabel(QStringLiteral("%1 terjual").arg(product.qty));
        sold->setObjectName(QStringLiteral("topProductQty"));
        QivTheme::setRole(sold, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
        texts->addWidget(sold);
        line->addLayout(texts, 1);
        auto *revenue = new QLabel(CurrencyFormatter::formatCompact(product.revenue));
        revenue->setObjectName(QStringLiteral("topProductRevenue"));
        revenue->setStyleSheet(QivTheme::css(QStringLiteral("font-weight: 700; color: @primary;")));
        line->addWidget(revenue);
        m_body->addWidget(row);
    }
}
