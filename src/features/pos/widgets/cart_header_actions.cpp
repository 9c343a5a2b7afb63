#include "features/pos/widgets/cart_header_actions.h"

#include "features/pos/widgets/pos_icons.h"
#include "services/pos/cart_rules.h"
#include "ui/widgets/qiv_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel *headerActionText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 14px; font-weight: 700; background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

CartHeaderActions::CartHeaderActions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posHeaderCartActions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_promo = new QPushButton(this);
    m_promo->setObjectName(QStringLiteral("headerPromoButton"));
    m_promo->setCursor(Qt::PointingHandCursor);
    connect(m_promo, &QPushButton::clicked, this, [this] { Q_EMIT promoMenuRequested(m_promo); });
    row->addWidget(m_promo);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("headerClearButton"));
    m_clear->setIconSize(QSize(22, 22));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { background: #FEF2F2; border: none; }"));
    connect(m_clear, &QPushButton::clicked, this, &CartHeaderActions::clearRequested);
    row->addWidget(m_clear);
    row->addSpacing(8);

    m_orderType = new QPushButton(this);
    m_orderType->setObjectName(QStringLiteral("headerOrderTypeButton"));
    m_orderType->setCursor(Qt::PointingHandCursor);
    m_orderType->setStyleSheet(QStringLiteral("QPushButton { background: #7C3AED; border: none; }"));
    auto *typeRow = new QHBoxLayout(m_orderType);
    typeRow->setContentsMargins(12, 0, 12, 0);
    typeRow->setSpacing(6);
    typeRow->addWidget(headerActionText(QStringLiteral("⇄"), m_orderType));
    m_orderTypeLabel = headerActionText(QString(), m_orderType);
    typeRow->addWidget(m_orderTypeLabel);
    typeRow->addWidget(headerActionText(QStringLiteral("▾"), m_orderType));
    connect(m_orderType, &QPushButton::clicked, this, [this] { Q_EMIT orderTypeMenuRequested(m_orderType); });
    row->addWidget(m_orderType);

    m_held = new QPushButton(this);
    m_held->setObjectName(QStringLiteral("headerHeldOrdersButton"));
    m_held->setCursor(Qt::PointingHandCursor);
    m_held->setStyleSheet(QStringLiteral("QPushButton { background: #DC2626; border: none; }"));
    auto *heldRow = new QHBoxLayout(m_held);
    heldRow->setContentsMargins(12, 0, 12, 0);
    heldRow->setSpacing(6);
    auto *receipt = new QLabel(m_held);
    receipt->setPixmap(QivIcons::pixmap(QivIcons::Shape::Receipt, Qt::white, 20, 2.0));
    receipt->setAttribute(Qt::WA_TransparentForMouseEvents);
    heldRow->addWidget(receipt);
    m_heldLabel = headerActionText(QStringLiteral("Daftar Order"), m_held);
    heldRow->addWidget(m_heldLabel);
    m_heldCount = new QLabel(m_held);
    m_heldCount->setObjectName(QStringLiteral("headerHeldCount"));
    m_heldCount->setFixedSize(20, 20);
    m_heldCount->setAlignment(Qt::AlignCenter);
    m_heldCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_heldCount->setStyleSheet(QStringLiteral("background: white; color: #DC2626; border-radius: 10px;"
                                              " font-size: 11px; font-weight: 800;"));
    heldRow->addWidget(m_heldCount);
    heldRow->addWidget(headerActionText(QStringLiteral("▾"), m_held));
    connect(m_held, &QPushButton::clicked, this, &CartHeaderActions::heldOrdersRequested);
    row->addWidget(m_held);
    setOrder(std::nullopt, 0, false, false);
}

void CartHeaderActions::setOrder(const std::optional<Order> &order, int heldToday, bool compact, bool lowHeight)
{
    m_compact = compact;
    // Never taller than the header that holds them.
    const int size = qMin(lowHeight ? 52 : 68, maximumHeight());
    const bool promo = order && order->promoId.has_value();
    m_promo->setFixedSize(size, size);
    m_promo->setText(QStringLiteral("🏷"));
    m_promo->setStyleSheet(promo ? QStringLiteral("QPushButton { background: #DCFCE7; color: #16A34A; border: 2px solid"
                                                  " #16A34A; font-size: 20px; }")
                                 : QStringLiteral("QPushButton { background: white; color: #6B7280; border: none;"
                                                  " font-size: 20px; }"));
    const bool lines = order && !order->items.isEmpty();
    m_clear->setFixedSize(size, size);
    m_clear->setEnabled(lines);
    m_clear->setIcon(
        PosIcons::icon(PosIcons::Shape::Delete, lines ? QColor::fromRgb(0xDC2626) : QColor(220, 38, 38, 102), 22));
    m_orderType->setFixedHeight(size);
    m_orderTypeLabel->setText(CartRules::orderTypeLabel(order));
    m_orderTypeLabel->setVisible(!compact);
    m_held->setFixedHeight(size);
    m_heldLabel->setVisible(!compact);
    m_heldCount->setText(QString::number(heldToday));
    m_heldCount->setVisible(heldToday > 0);
    m_orderType->setMinimumWidth(m_orderType->layout()->sizeHint().width());
    m_held->setMinimumWidth(m_held->layout()->sizeHint().width());
}

QString CartHeaderActions::orderTypeText() const
{
    return m_orderTypeLabel->isVisibleTo(this) ? m_orderTypeLabel->text() : QString();
}

QString CartHeaderActions::heldCountText() const
{
    return m_heldCount->isVisibleTo(this) ? m_heldCount->text() : QString();
}
