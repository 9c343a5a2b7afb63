/*
 * Draws the bar with the hold and pay buttons of an order, in one of two forms fixed at
 * construction: stacked for the cart summary, side by side otherwise. The constructor creates all
 * widgets once, and setState() then decides their texts, sizes, colours and visibility from the
 * order, the waiter flag and the compact flag. The bar does not keep the order, so setState() has
 * to be called again after each change to it. Clicks are only passed on as holdRequested and
 * payRequested.
 */
#include "features/pos/widgets/order_action_bar.h"

#include "services/pos/catalogue_rules.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds the whole style of one button. Left-aligned text leaves the right side free for the
// labels laid over the button; centred text is for a button that shows none there or is greyed
// out.
QString actionBarStyle(
    const QString &background, const QString &color, const QString &border, double fontSize, bool centred)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 12px;"
                          " font-size: %4px; font-weight: 800; text-align: %5; padding: 0 16px; }")
        .arg(background, color, border, QString::number(fontSize), QString::fromLatin1(centred ? "center" : "left"));
}

} // namespace

OrderActionBar::OrderActionBar(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    // The object name picks the matching selector in the style sheet below, so the two must change
    // together.
    setObjectName(kind == Kind::CartSummary ? QStringLiteral("posCartSummary") : QStringLiteral("posOrderFooter"));
    setStyleSheet(QivTheme::css(QStringLiteral("#posCartSummary, #posOrderFooter { background: @surface;"
                                               " border-top: 1px solid @border; }"
                                               "#holdShortcutBadge { background: @primary; color: white;"
                                               " border-radius: @radiusTag; padding: 1px 5px; font-size: @fontXxs;"
                                               " font-weight: 700; }"
                                               "#payTotal { color: white; font-weight: 800; background: transparent; }"
                                               "#payCountBadge { background: white; color: @primary;"
                                               " border-radius: 11px; font-size: @fontXs; font-weight: 800;"
                                               " padding: 0 4px; }"
                                               "#orderActionBarSeparator { background: @onPrimary/0.5; }")));
    // A subclass of QWidget does not paint a style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // Notices stay above the hold and pay buttons.
    QivSnackBar::keepClear(this);
    m_layout = new QBoxLayout(kind == Kind::CartSummary ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(10, 8, 10, 8);
    m_hold = new QPushButton(this);
    m_hold->setObjectName(QStringLiteral("holdOrderButton"));
    m_hold->setCursor(Qt::PointingHandCursor);
    // A layout inside the button: the stretch pushes the badge to the right edge, while the button
    // paints its own text underneath. Mouse presses on a plain label pass through to the button.
    auto *holdRow = new QHBoxLayout(m_hold);
    holdRow->setContentsMargins(0, 0, 12, 0);
    holdRow->addStretch(1);
    m_shortcut = new QLabel(QStringLiteral("F3"), m_hold);
    m_shortcut->setObjectName(QStringLiteral("holdShortcutBadge"));
    holdRow->addWidget(m_shortcut, 0, Qt::AlignVCenter);
    // Both buttons have a stretch of 1, so side by side they share the width equally, and the hold
    // button takes all of it when the pay button is hidden.
    m_layout->addWidget(m_hold, 1);
    m_pay = new QPushButton(QStringLiteral("BAYAR"), this);
    m_pay->setObjectName(QStringLiteral("payOrderButton"));
    m_pay->setCursor(Qt::PointingHandCursor);
    auto *payRow = new QHBoxLayout(m_pay);
    payRow->setContentsMargins(0, 0, 12, 0);
    payRow->setSpacing(8);
    payRow->addStretch(1);
    m_separator = new QLabel(m_pay);
    m_separator->setFixedSize(1, 22);
    m_separator->setObjectName(QStringLiteral("orderActionBarSeparator"));
    payRow->addWidget(m_separator, 0, Qt::AlignVCenter);
    m_total = new QLabel(m_pay);
    m_total->setObjectName(QStringLiteral("payTotal"));
    payRow->addWidget(m_total);
    m_count = new QLabel(m_pay);
    m_count->setObjectName(QStringLiteral("payCountBadge"));
    m_count->setFixedHeight(22);
    m_count->setMinimumWidth(22);
    m_count->setAlignment(Qt::AlignCenter);
    payRow->addWidget(m_count, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_pay, 1);
    connect(m_hold, &QPushButton::clicked, this, &OrderActionBar::holdRequested);
    connect(m_pay, &QPushButton::clicked, this, &OrderActionBar::payRequested);
    // Starts without an order: both buttons are grey and disabled, and the total and count are
    // hidden.
    setState(std::nullopt, false, false);
}

void OrderActionBar::setState(const std::optional<Order> &order, bool waiter, bool compact)
{
    // No order and an order without items are treated alike. The order is read further down only
    // when this is true, so an empty optional is not dereferenced.
    const bool lines = order && !order->items.isEmpty();
    const bool summary = m_kind == Kind::CartSummary;
    const int height = summary ? (compact ? 56 : 100) : (compact ? 52 : 68);
    const double font = summary ? (compact ? 13 : 18) : (compact ? 12.5 : 15);
    m_layout->setSpacing(summary ? (compact ? 6 : 8) : 10);
    m_hold->setFixedHeight(height);
    m_pay->setFixedHeight(height);
    m_hold->setText(summary ? QStringLiteral("💾  SIMPAN") : QStringLiteral("💾  SIMPAN ORDER"));
    m_pay->setText(QStringLiteral("BAYAR"));
    m_hold->setEnabled(lines);
    m_pay->setEnabled(lines);
    m_pay->setVisible(!waiter);
    const QString grey = QivTheme::hex(QivTheme::border());
    const QString greyText = QivTheme::hex(QivTheme::textFaint());
    // The style built for the buttons has no rule for the disabled state, so the grey look is set
    // here explicitly.
    if (!lines) {
        m_hold->setStyleSheet(actionBarStyle(grey, greyText, QStringLiteral("none"), font, waiter || summary));
        m_pay->setStyleSheet(actionBarStyle(grey, greyText, QStringLiteral("none"), font, summary));
    } else if (summary) {
        // In the summary the hold button never shows its badge and can be centred; the pay button
        // stays left-aligned to make room for the total and count.
        m_hold->setStyleSheet(actionBarStyle(QivTheme::hex(QivTheme::primaryDeep()), "white", "none", font, true));
        m_pay->setStyleSheet(actionBarStyle(QivTheme::hex(QivTheme::violetSoft()), "white", "none", font, false));
    } else {
        // For a waiter this is the only button, so it gets the filled main colour. Otherwise it is
        // pale with a border, and the pay button beside it carries the main colour.
        m_hold->setStyleSheet(waiter
                ? actionBarStyle(QivTheme::hex(QivTheme::primary()), "white", "none", font, true)
                : actionBarStyle(QivTheme::hex(QivTheme::primaryFill()), QivTheme::hex(QivTheme::primary()),
                    QivTheme::css("1px solid @primaryBorder"), font, false));
        m_pay->setStyleSheet(actionBarStyle(QivTheme::hex(QivTheme::primary()), "white", "none", font, false));
    }
    // Shown only in the full-size footer for a non-waiter with items, a case in which the hold
    // text is left-aligned and does not run under the badge.
    m_shortcut->setVisible(!summary && !waiter && !compact && lines);
    m_separator->setVisible(lines && !summary);
    m_total->setVisible(lines);
    m_count->setVisible(lines);
    // Without items the labels keep their old text and are merely hidden, which is why totalText()
    // and countText() look at visibility first.
    if (lines) {
        m_total->setText(CurrencyFormatter::format(order->grandTotal()));
        m_count->setText(CatalogueRules::quantityText(order->totalItems()));
    }
    // The 16 is the layout's top and bottom margin of 8 each. A full-size summary is 100 * 2 + 8 +
    // 16 = 224 high, or 116 for a waiter, who sees one button; a full-size footer is 68 + 16 = 84.
    setFixedHeight(summary && !waiter ? height * 2 + m_layout->spacing() + 16 : height + 16);
}

QString OrderActionBar::totalText() const
{
    // isVisibleTo() asks whether the label would show if the bar did, so the answer is right even
    // before the window is on screen. It also counts the pay button in between: for a waiter that
    // button is hidden and the text comes back empty.
    return m_total->isVisibleTo(this) ? m_total->text() : QString();
}

QString OrderActionBar::countText() const
{
    return m_count->isVisibleTo(this) ? m_count->text() : QString();
}

bool OrderActionBar::showsShortcut() const
{
    return m_shortcut->isVisibleTo(this);
}
