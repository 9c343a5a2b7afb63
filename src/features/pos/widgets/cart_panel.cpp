/*
 * Builds the cart's widgets once, in the constructor, and refills them from the open order each
 * time setOrder() runs. That call sets texts and visibility from top to bottom and ends in
 * rebuildLines(), which throws away the old rows and creates new ones. User actions go the other
 * way: signals of the buttons, line cards, breakdown and summary are passed on as the panel's own
 * signals, and no handler here edits the order. A wide cart has neither header rows nor summary,
 * so those pointers stay null and are tested before use. The query methods at the end read the
 * widgets themselves, by object name and visibility, not a copy of the order.
 */
#include "features/pos/widgets/cart_panel.h"

#include "features/pos/widgets/bill_breakdown.h"
#include "features/pos/widgets/cart_line_card.h"
#include "features/pos/widgets/order_action_bar.h"
#include "features/pos/widgets/pos_icons.h"
#include "services/pos/cart_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Initialised with the program's globals, so danger() must work without a QApplication and without
// globals of other source files. The value is taken once and kept for the whole run.
const QColor kCartRed = QivTheme::danger();

// Makes a one-line strip for the void notice or the customer name. The parent owns the label, and
// the caller places it in a layout and sets its text.
QLabel *cartStripLabel(const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(style);
    // Ignored drops the text's width from the layout's calculation. A long customer name is cut at
    // the strip's edge instead of forcing the cart to grow wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

} // namespace

// The wide flag is settled here for the panel's lifetime, because it decides which widgets exist
// at all. The order of the addWidget() calls is the order on screen: header rows, void notice,
// name strip, hint or lines, breakdown, summary.
CartPanel::CartPanel(bool wide, QWidget *parent) : QWidget(parent), m_wide(wide)
{
    setObjectName(wide ? QStringLiteral("posCartColumn") : QStringLiteral("posCartView"));
    setStyleSheet(QivTheme::css(QStringLiteral("#cartLineList { background: @surface; }"
                                               "QPushButton#cartClearButton { background: @dangerFill;"
                                               " border: 1px solid @dangerBorder; border-radius: @radiusChip; }"
                                               "QPushButton#cartHeldOrdersButton { background: @danger; color: white;"
                                               " border: none; border-radius: @radiusChip; font-size: @fontMd;"
                                               " font-weight: 700; }"
                                               "#cartHeldBadge { background: @dangerDeep; color: white;"
                                               " border-radius: @radiusChip; font-size: 9px; font-weight: 700; }"
                                               "QPushButton#cartOrderTypeButton { background: @primaryTint;"
                                               " color: @primary; border: 1px solid @primaryBorder;"
                                               " border-radius: @radiusChip; font-size: @fontMd; font-weight: 700;"
                                               " text-align: left; padding: 0 12px; }"
                                               "#cartBatchSeparator { background: @blueFill; color: @blueDeep;"
                                               " border-radius: @radiusBadge; font-size: @fontXs; font-weight: 700;"
                                               " padding: 5px 8px; }")));
    auto *outer = new QVBoxLayout(this);
    // The narrow card keeps 10 px free on each side, which gives its shadow somewhere to fall. The
    // wide column runs to the panel's edges and has a left border instead.
    outer->setContentsMargins(wide ? 0 : 10, wide ? 0 : 10, wide ? 0 : 10, wide ? 0 : 10);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("cartPanelCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    if (wide) {
        m_card->setStyleSheet(
            QivTheme::css(QStringLiteral("#cartPanelCard { background: white; border-left: 1px solid @border; }")));
    } else {
        m_card->setStyleSheet(QStringLiteral("#cartPanelCard { background: white; border-radius: 14px; }"));
        auto *shadow = new QGraphicsDropShadowEffect(m_card);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 3);
        shadow->setColor(QivTheme::shade(30));
        // The card takes ownership of the effect here. The effect covers the card with all its
        // children, so a repaint inside the card goes through it as well.
        m_card->setGraphicsEffect(shadow);
    }
    outer->addWidget(m_card);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!wide)
        buildHeaderRows(column);

    m_voidNotice = cartStripLabel(QStringLiteral("cartVoidNotice"),
        QivTheme::css(QStringLiteral(
            "background: @amberFill; color: @amberText; font-size: 12px; font-weight: 600; padding: 8px 12px;")),
        m_card);
    // The wording is fixed here; setOrder() just shows or hides the strip.
    m_voidNotice->setText(QStringLiteral("🔒 Menunggu Approval Void — tidak bisa ditambah/diubah"));
    column->addWidget(m_voidNotice);
    m_nameStrip = cartStripLabel(QStringLiteral("cartNameStrip"),
        QivTheme::css(QStringLiteral(
            "background: @primaryTint; color: @primaryDeep; font-size: 13px; font-weight: 600; padding: 8px 12px;")),
        m_card);
    column->addWidget(m_nameStrip);

    // The hint and the scroll area below both have stretch 1, and setOrder() shows exactly one of
    // them. As a hidden widget takes no room in a layout, whichever is visible fills the space
    // between the strips and the breakdown.
    m_empty = new QWidget(m_card);
    m_empty->setObjectName(QStringLiteral("cartEmptyHint"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(m_empty);
    emptyIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::Receipt, QivTheme::borderStrong(), 48, 2.0));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto *emptyText = new QLabel(QStringLiteral("Pilih menu untuk mulai order"), m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(emptyText, QivTheme::Role::Faint, QivTheme::FontSize::Md);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    column->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setObjectName(QStringLiteral("cartLines"));
    // The list follows the width of the viewport, so rows must fit that width: the horizontal
    // scroll bar is switched off below and could not reveal anything cut off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("cartLineList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(10, 8, 10, 8);
    m_listLayout->setSpacing(6);
    // m_list is created without a parent, and the scroll area becomes its owner here. Its layout
    // is installed beforehand, as QScrollArea requires.
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);

    m_breakdown = new BillBreakdown(m_card);
    // A click on the breakdown merely asks for the change. Its new state comes back through
    // View::breakdownExpanded in the next setOrder().
    connect(m_breakdown, &BillBreakdown::toggleRequested, this, &CartPanel::breakdownToggleRequested);
    column->addWidget(m_breakdown);
    if (!wide) {
        m_summary = new OrderActionBar(OrderActionBar::Kind::CartSummary, m_card);
        connect(m_summary, &OrderActionBar::holdRequested, this, &CartPanel::holdRequested);
        connect(m_summary, &OrderActionBar::payRequested, this, &CartPanel::payRequested);
        column->addWidget(m_summary);
    }
    // Brings a new panel into its empty state, with hint shown and strips hidden. It has to stay
    // last, since setOrder() uses the widgets created above without testing most of them for null.
    setOrder(std::nullopt, View {});
}

// Runs for the narrow cart alone. It creates m_headerRows together with the buttons and the badge,
// which is why setOrder() tests m_headerRows and then uses the others freely. Texts and icons that
// depend on the order are left to setOrder().
void CartPanel::buildHeaderRows(QVBoxLayout *column)
{
    m_headerRows = new QWidget(m_card);
    m_headerRows->setObjectName(QStringLiteral("cartHeaderRows"));
    auto *rows = new QVBoxLayout(m_headerRows);
    rows->setContentsMargins(10, 10, 10, 8);
    rows->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    m_clear = new QPushButton(m_headerRows);
    m_clear->setObjectName(QStringLiteral("cartClearButton"));
    m_clear->setFixedSize(38, 38);
    m_clear->setIconSize(QSize(20, 20));
    connect(m_clear, &QPushButton::clicked, this, &CartPanel::clearRequested);
    first->addWidget(m_clear);
    m_held = new QPushButton(QStringLiteral("Daftar Order"), m_headerRows);
    m_held->setObjectName(QStringLiteral("cartHeldOrdersButton"));
    m_held->setIcon(QivIcons::icon(QivIcons::Shape::Receipt, Qt::white, 18));
    m_held->setFixedHeight(38);
    m_held->setCursor(Qt::PointingHandCursor);
    connect(m_held, &QPushButton::clicked, this, &CartPanel::heldOrdersRequested);
    first->addWidget(m_held, 1);
    // The badge is a child of the button and belongs to no layout, so it floats over the button
    // and setOrder() has to position it. A plain label lets mouse presses through to its parent,
    // so a click on the badge still reaches the button.
    m_heldBadge = new QLabel(m_held);
    m_heldBadge->setObjectName(QStringLiteral("cartHeldBadge"));
    m_heldBadge->setFixedSize(16, 16);
    m_heldBadge->setAlignment(Qt::AlignCenter);
    rows->addLayout(first);
    auto *divider = new QWidget(m_headerRows);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QivTheme::css(QStringLiteral("background: @dividerSoft;")));
    rows->addWidget(divider);
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_promo = new QPushButton(m_headerRows);
    m_promo->setObjectName(QStringLiteral("cartPromoButton"));
    m_promo->setFixedSize(38, 38);
    m_promo->setCursor(Qt::PointingHandCursor);
    // The button goes along as the anchor, so the receiver can place its menu beside it.
    connect(m_promo, &QPushButton::clicked, this, [this] { Q_EMIT promoMenuRequested(m_promo); });
    second->addWidget(m_promo);
    m_orderType = new QPushButton(m_headerRows);
    m_orderType->setObjectName(QStringLiteral("cartOrderTypeButton"));
    m_orderType->setFixedHeight(38);
    m_orderType->setCursor(Qt::PointingHandCursor);
    connect(m_orderType, &QPushButton::clicked, this, [this] { Q_EMIT orderTypeMenuRequested(m_orderType); });
    second->addWidget(m_orderType, 1);
    rows->addLayout(second);
    column->addWidget(m_headerRows);
}

// Safe to call with nullopt, which counts as an empty cart: no lines, no name, no notice. The view
// is read during the call and not kept, so the caller passes the full set of values each time.
void CartPanel::setOrder(const std::optional<Order> &order, const View &view)
{
    const int heldToday = view.heldToday;
    // The order is tested before its items are read. An open order without lines also gives false,
    // and then the hint appears while the name strip and the void notice can still be shown above
    // it.
    const bool hasLines = order && !order->items.isEmpty();
    if (m_headerRows) {
        m_clear->setEnabled(hasLines);
        // The icon is coloured by hand to match the enabled state: full red with lines, the same
        // red at alpha 102 of 255 (40 %) without.
        m_clear->setIcon(PosIcons::icon(
            PosIcons::Shape::Delete, hasLines ? kCartRed : QivTheme::withAlpha(QivTheme::danger(), 102), 20));
        m_heldBadge->setVisible(heldToday > 0);
        m_heldBadge->setText(QString::number(heldToday));
        // The 16 px badge starts 20 px before the button's right edge, leaving a gap of 4 px. On a
        // button 200 px wide it covers x = 180 to 196, 3 px below the top.
        m_heldBadge->move(m_held->width() - 20, 3);
        const bool promo = order && order->promoId.has_value();
        m_promo->setText(QStringLiteral("🏷"));
        m_promo->setStyleSheet(promo
                ? QivTheme::css(QStringLiteral(
                    "QPushButton { background: @successFill; border: 1px solid @success; border-radius: 8px;"
                    " color: @success; font-size: 16px; }"))
                : QivTheme::css(
                    QStringLiteral("QPushButton { background: white; border: 1px solid @border; border-radius: 8px;"
                                   " color: @textSecondary; font-size: 16px; }")));
        // The label function receives the optional itself, so it also picks the text for the case
        // without an order.
        m_orderType->setText(QStringLiteral("⇄  ") + CartRules::orderTypeLabel(order) + QStringLiteral("  ▾"));
    }
    m_voidNotice->setVisible(order && order->voidApprovalPending);
    // A missing name and an empty one come out the same, and both hide the strip.
    const QString name = order ? order->customerName.value_or(QString()) : QString();
    m_nameStrip->setText(QStringLiteral("👤 ") + name);
    m_nameStrip->setVisible(!name.isEmpty());
    m_empty->setVisible(!hasLines);
    m_scroll->setVisible(hasLines);
    m_breakdown->setVisible(hasLines);
    // With no lines the breakdown is hidden but not reset, so it still holds the figures of the
    // last order that had some.
    if (hasLines)
        m_breakdown->setOrder(*order, view.breakdownExpanded);
    if (m_summary)
        m_summary->setState(order, view.waiter, view.compactHeight);
    // Without an order a blank one is passed, so that the rows of the previous order are still
    // cleared away.
    if (order)
        rebuildLines(*order);
    else
        rebuildLines(Order(QString(), QString(), {}, QString()));
}

// Rows are not reused, so pointers obtained from lineCards() must not be kept across a setOrder()
// call. For each item the list gets, where they apply, a batch separator, then a package header,
// then the card.
void CartPanel::rebuildLines(const Order &order)
{
    while (QLayoutItem *entry = m_listLayout->takeAt(0)) {
        // A card may be the sender of the change that rebuilds the list.
        if (QWidget *widget = entry->widget()) {
            // Detaching takes the old row out of m_list at once, so lineCards() and the text
            // queries do not find it next to the new rows. The deletion itself waits for the event
            // loop, because a signal handler of this very card may still be running.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from the widget it wraps. The
        // closing stretch has no widget, so for it this is the whole cleanup.
        delete entry;
    }
    const QList<OrderItem> &items = order.items;
    for (int i = 0; i < items.size(); ++i) {
        const OrderItem &item = items.at(i);
        if (CartRules::showsBatchSeparator(items, i)) {
            auto *separator = new QLabel(
                CartRules::batchSeparatorText(item.batchNumber, item.batchCashierName, item.batchCreatedAt), m_list);
            separator->setObjectName(QStringLiteral("cartBatchSeparator"));
            m_listLayout->addWidget(separator);
        }
        if (CartRules::showsPackageHeader(items, i)) {
            auto *header = new QWidget(m_list);
            header->setObjectName(QStringLiteral("cartPackageHeader"));
            header->setAttribute(Qt::WA_StyledBackground);
            header->setStyleSheet(
                QivTheme::css(QStringLiteral("#cartPackageHeader { background: @primaryTint; border-radius: 6px; }"
                                             "QLabel { color: @primary; font-size: 12px; font-weight: 700; }")));
            auto *row = new QHBoxLayout(header);
            row->setContentsMargins(8, 5, 8, 5);
            auto *label = new QLabel(QStringLiteral("📦 ") + CartRules::packageHeaderLabel(item), header);
            label->setObjectName(QStringLiteral("cartPackageLabel"));
            // A long package label gives way here, so the total on the right keeps its full width.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(label, 1);
            // Reading the id without a test relies on showsPackageHeader() being true just for
            // items that have a packageInstanceId. Keep that condition if the rule changes.
            auto *total = new QLabel(
                CurrencyFormatter::format(CartRules::packageGroupTotal(order, *item.packageInstanceId)), header);
            total->setObjectName(QStringLiteral("cartPackageTotal"));
            row->addWidget(total);
            m_listLayout->addWidget(header);
        }
        auto *card = new CartLineCard(item, item.packageInstanceId.has_value(), m_list);
        // The card's signals are joined directly to the panel's, so the item travels on unchanged.
        // The connections vanish with the card.
        connect(card, &CartLineCard::increaseRequested, this, &CartPanel::lineIncreaseRequested);
        connect(card, &CartLineCard::decreaseRequested, this, &CartPanel::lineDecreaseRequested);
        connect(card, &CartLineCard::tapped, this, &CartPanel::lineTapped);
        connect(card, &CartLineCard::swipeRemoveRequested, this, &CartPanel::lineSwipeRemoveRequested);
        m_listLayout->addWidget(card);
    }
    // Keeps a short list at the top of the scroll area. It is removed with the rows on the next
    // rebuild, so stretches do not pile up.
    m_listLayout->addStretch(1);
}

// Children are found in the order they were created, which is the order of the lines. The search
// stays at direct children, where rebuildLines() puts the cards.
QList<CartLineCard *> CartPanel::lineCards() const
{
    return m_list->findChildren<CartLineCard *>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList CartPanel::batchSeparatorTexts() const
{
    QStringList texts;
    for (const QLabel *label :
        m_list->findChildren<QLabel *>(QStringLiteral("cartBatchSeparator"), Qt::FindDirectChildrenOnly))
        texts << label->text();
    return texts;
}

// Gives one "label|total" string per header. Both inner labels are looked up by name and used
// without a null test, so their object names must match those set in rebuildLines().
QStringList CartPanel::packageHeaderTexts() const
{
    QStringList texts;
    for (const QWidget *header :
        m_list->findChildren<QWidget *>(QStringLiteral("cartPackageHeader"), Qt::FindDirectChildrenOnly))
        texts << header->findChild<QLabel *>(QStringLiteral("cartPackageLabel"))->text() + QLatin1Char('|')
                + header->findChild<QLabel *>(QStringLiteral("cartPackageTotal"))->text();
    return texts;
}

// isVisibleTo() ignores whether the panel itself is on screen. The answer is therefore right
// before the window is shown, when isVisible() would be false.
bool CartPanel::showsEmptyHint() const
{
    return m_empty->isVisibleTo(this);
}

bool CartPanel::showsVoidNotice() const
{
    return m_voidNotice->isVisibleTo(this);
}

// A hidden strip gives an empty string; a visible one gives its text including the icon in front
// of the name.
QString CartPanel::nameStripText() const
{
    return m_nameStrip->isVisibleTo(this) ? m_nameStrip->text() : QString();
}

QString CartPanel::orderTypeText() const
{
    return m_orderType ? m_orderType->text() : QString();
}

// Empty in a wide cart, which has no badge, and also at zero held orders: the label then reads "0"
// but is hidden.
QString CartPanel::heldBadgeText() const
{
    return m_heldBadge && m_heldBadge->isVisibleTo(this) ? m_heldBadge->text() : QString();
}
