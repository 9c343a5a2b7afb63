/*
 * Builds a row of four header buttons and keeps their look in step with the current order. The
 * constructor creates the widgets once; setOrder() then only changes sizes, icons, texts and
 * visibility. Clicks change nothing here and leave as signals, with the two menu requests passing
 * their button along as the anchor. The text getters return what is showing, so a hidden label
 * reads as an empty string.
 */
#include "features/pos/widgets/cart_header_actions.h"

#include "features/pos/widgets/pos_icons.h"
#include "services/pos/cart_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel *headerActionIcon(const QPixmap &picture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(picture);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    // The icon lies on top of a button. Without this attribute it would be the widget under the
    // cursor instead of the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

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
    setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton#headerClearButton { background: @dangerFill; border: none;"
                                     " padding: 0px; }"
                                     "QPushButton#headerOrderTypeButton { background: @orderTypeBar;"
                                     " border: none; }"
                                     "QPushButton#headerHeldOrdersButton { background: @danger;"
                                     " border: none; }"
                                     "#headerHeldCount { background: white; color: @danger;"
                                     " border-radius: @radiusButton; font-size: @fontXs; font-weight: 800; }")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_promo = new QPushButton(this);
    m_promo->setObjectName(QStringLiteral("headerPromoButton"));
    m_promo->setCursor(Qt::PointingHandCursor);
    // A lambda is used because clicked carries a bool, while the signal needs the button as its
    // anchor.
    connect(m_promo, &QPushButton::clicked, this, [this] { Q_EMIT promoMenuRequested(m_promo); });
    row->addWidget(m_promo);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("headerClearButton"));
    m_clear->setIconSize(QSize(22, 22));
    connect(m_clear, &QPushButton::clicked, this, &CartHeaderActions::clearRequested);
    row->addWidget(m_clear);
    row->addSpacing(8);

    m_orderType = new QPushButton(this);
    m_orderType->setObjectName(QStringLiteral("headerOrderTypeButton"));
    m_orderType->setCursor(Qt::PointingHandCursor);
    // A QPushButton has room for one icon and one text, so the icon, label and arrow are placed in
    // a layout inside the button. setOrder() has to size the button for them.
    auto *typeRow = new QHBoxLayout(m_orderType);
    typeRow->setContentsMargins(12, 0, 12, 0);
    typeRow->setSpacing(6);
    typeRow->addWidget(headerActionIcon(PosIcons::pixmap(PosIcons::Shape::Swap, Qt::white, 18), m_orderType));
    m_orderTypeLabel = headerActionText(QString(), m_orderType);
    typeRow->addWidget(m_orderTypeLabel);
    typeRow->addWidget(
        headerActionIcon(QivIcons::pixmap(QivIcons::Shape::ChevronDown, Qt::white, 18, 2.0), m_orderType));
    connect(m_orderType, &QPushButton::clicked, this, [this] { Q_EMIT orderTypeMenuRequested(m_orderType); });
    row->addWidget(m_orderType);

    m_held = new QPushButton(this);
    m_held->setObjectName(QStringLiteral("headerHeldOrdersButton"));
    m_held->setCursor(Qt::PointingHandCursor);
    auto *heldRow = new QHBoxLayout(m_held);
    heldRow->setContentsMargins(12, 0, 12, 0);
    heldRow->setSpacing(6);
    heldRow->addWidget(headerActionIcon(QivIcons::pixmap(QivIcons::Shape::Receipt, Qt::white, 20, 2.0), m_held));
    m_heldLabel = headerActionText(QStringLiteral("Daftar Order"), m_held);
    heldRow->addWidget(m_heldLabel);
    m_heldCount = new QLabel(m_held);
    m_heldCount->setObjectName(QStringLiteral("headerHeldCount"));
    m_heldCount->setFixedSize(20, 20);
    m_heldCount->setAlignment(Qt::AlignCenter);
    m_heldCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    heldRow->addWidget(m_heldCount);
    heldRow->addWidget(headerActionIcon(QivIcons::pixmap(QivIcons::Shape::ChevronDown, Qt::white, 18, 2.0), m_held));
    connect(m_held, &QPushButton::clicked, this, &CartHeaderActions::heldOrdersRequested);
    row->addWidget(m_held);
    // Starts in the state for no order, so icons, sizes and visibility are set before the owner's
    // first call.
    setOrder(std::nullopt, 0, false, false);
}

// Must be called again whenever the order, the held count or the window size class changes. The
// height is 68, or 52 with lowHeight, capped by maximumHeight(): a maximum of 60 turns 68 into 60.
// A maximum set later takes effect on the buttons at the next call.
void CartHeaderActions::setOrder(const std::optional<Order> &order, int heldToday, bool compact, bool lowHeight)
{
    m_compact = compact;
    // Never taller than the header that holds them.
    const int size = qMin(lowHeight ? 52 : 68, maximumHeight());
    // Goes by the promo id, so an order without one gets the neutral outline icon and background.
    const bool promo = order && order->promoId.has_value();
    m_promo->setFixedSize(size, size);
    // Drawn, not an emoji: a till without a colour emoji font showed two dashes.
    m_promo->setIcon(PosIcons::icon(promo ? PosIcons::Shape::TagFilled : PosIcons::Shape::Tag,
        promo ? QivTheme::success() : QivTheme::textSecondary(), 22));
    m_promo->setIconSize(QSize(22, 22));
    // No padding: the application's button padding leaves a square of this
    // size no room for its picture.
    m_promo->setStyleSheet(promo ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; padding: 0px; }")
                                       .arg(QivTheme::successFill().name(), QivTheme::success().name())
                                 : QStringLiteral("QPushButton { background: %1; border: none; padding: 0px; }")
                                       .arg(QivTheme::surface().name()));
    // No order and an order without items are treated alike: clearing is disabled and the icon is
    // drawn at 40% opacity.
    const bool lines = order && !order->items.isEmpty();
    m_clear->setFixedSize(size, size);
    m_clear->setEnabled(lines);
    QColor dimmed = QivTheme::danger();
    dimmed.setAlphaF(0.4);
    m_clear->setIcon(PosIcons::icon(PosIcons::Shape::Delete, lines ? QivTheme::danger() : dimmed, 22));
    m_orderType->setFixedHeight(size);
    // The text is set even in compact mode, where the label is hidden, so it is current when the
    // label returns.
    m_orderTypeLabel->setText(CartRules::orderTypeLabel(order));
    m_orderTypeLabel->setVisible(!compact);
    m_held->setFixedHeight(size);
    m_heldLabel->setVisible(!compact);
    m_heldCount->setText(QString::number(heldToday));
    // Zero hides the badge rather than showing "0".
    m_heldCount->setVisible(heldToday > 0);
    // A button's own size hint ignores the layout inside it, so the width is taken from that
    // layout. This must come after the texts and visibility are set, because hidden labels don't
    // count: compact mode gives a narrower button.
    m_orderType->setMinimumWidth(m_orderType->layout()->sizeHint().width());
    m_held->setMinimumWidth(m_held->layout()->sizeHint().width());
}

// Empty in compact mode, because the label is hidden then.
QString CartHeaderActions::orderTypeText() const
{
    return m_orderTypeLabel->isVisibleTo(this) ? m_orderTypeLabel->text() : QString();
}

QString CartHeaderActions::heldCountText() const
{
    return m_heldCount->isVisibleTo(this) ? m_heldCount->text() : QString();
}
