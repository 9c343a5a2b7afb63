/*
 * Shows the cart as a page of its own, with a bar on top and a CartPanel filling the rest.
 * setOrder() passes the order and view on to the panel and updates the item count in the bar from
 * the same order, so the two stay in step. The back button only emits backRequested(); leaving the
 * page is up to whoever is connected.
 */
#include "features/pos/widgets/cart_page.h"

#include "services/pos/catalogue_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CartPage::CartPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posCartPage"));
    setStyleSheet(QivTheme::css(QStringLiteral("#cartViewBar { background: white; border-bottom: 1px solid @border; }"
                                               "#cartViewPill { background: @primaryFill; color: @primary;"
                                               " border-radius: 11px; padding: 3px 10px; font-weight: 700;"
                                               " font-size: @fontSm; }")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("cartViewBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The bar keeps this height, so extra space goes to the panel, which has the stretch.
    bar->setFixedHeight(kBarHeight);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 12, 0);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("cartViewBack"));
    back->setFlat(true);
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::textOnSurface(), 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    connect(back, &QPushButton::clicked, this, &CartPage::backRequested);
    barLayout->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Keranjang"), bar);
    title->setObjectName(QStringLiteral("cartViewTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    // The stretch on the title pushes the count to the right edge.
    barLayout->addWidget(title, 1);
    m_pill = new QLabel(bar);
    m_pill->setObjectName(QStringLiteral("cartViewPill"));
    barLayout->addWidget(m_pill);
    layout->addWidget(bar);
    m_panel = new CartPanel(false, this);
    layout->addWidget(m_panel, 1);
}

// Callers should update the order through this method, since setting it on the panel directly
// would leave the count behind. Without an order the count is taken as 0.
void CartPage::setOrder(const std::optional<Order> &order, const CartPanel::View &view)
{
    m_panel->setOrder(order, view);
    m_pill->setText(CatalogueRules::plainDecimal(order ? order->totalItems() : 0) + QStringLiteral(" item"));
}
