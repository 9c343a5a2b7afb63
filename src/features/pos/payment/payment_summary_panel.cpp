/*
 * Builds the order side of the payment page from the model, as a new widget tree on each call, and
 * loads the customer's points and the commission group into that model. Builders only read; a tap
 * changes the model and then calls m_changed, so the display is not patched in place. The two
 * loading coroutines end the same way, after checking that m_context still exists. m_context is
 * also the receiver of the signal connections, which capture this object, so the panel must stay
 * alive as long as they can fire.
 */
#include "features/pos/payment/payment_summary_panel.h"

#include "features/pos/payment/payment_icons.h"
#include "features/pos/payment/payment_tap_area.h"
#include "features/pos/payment/payment_widgets.h"
#include "features/pos/payment/tx_commission_sheet.h"
#include "orders/order_sale_mapping.h"
#include "orders/payment_model.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

// `changed` must hold a callable: it is called without a test after each tap and each successful
// load. The single lookups may be empty, and the loaders skip those.
PaymentSummaryPanel::PaymentSummaryPanel(
    PaymentModel &model, QWidget *context, PaymentLookups lookups, std::function<void()> changed)
    : m_model(model), m_context(context), m_lookups(std::move(lookups)), m_changed(std::move(changed))
{ }

// --- loads ------------------------------------------------------------------------

QCoro::Task<void> PaymentSummaryPanel::loadPointData()
{
    // Reads the redeem rules, the balance and the estimate of points to earn, and applies them in
    // one go. An order without a customer stops here, which also makes the later access to
    // *order.customerId valid.
    if (!m_model.order().customerId)
        co_return;
    // The page can close while a lookup is pending, and this object may go with it. Whatever is
    // needed after the first co_await is therefore copied into the coroutine: the lookups, the
    // order, and a QPointer that turns null when the context is destroyed.
    const QPointer<QWidget> alive = m_context;
    const PaymentLookups lookups = m_lookups;
    const Order order = m_model.order();
    // These values stand when a lookup is not provided: no rules, no balance and nothing to earn.
    // A missing lookup is thus not an error, unlike one that fails.
    QList<PaymentModel::RedeemRule> rules;
    int balance = 0;
    int earn = 0;
    // A failed result and an exception both end the load with the model unchanged. If the rules
    // arrive but the balance fails, the rules are dropped too, so rules are not offered against a
    // balance that was not read.
    try {
        if (lookups.redeemRules) {
            Result<QList<PaymentModel::RedeemRule>> read = co_await lookups.redeemRules();
            if (!read) {
                QIV_DEBUG("PaymentScreen") << "redeem rules load error:" << read.errorMessage();
                co_return;
            }
            rules = std::move(read).value();
        }
        if (lookups.customerPoints) {
            const Result<int> points = co_await lookups.customerPoints(*order.customerId);
            if (!points) {
                QIV_DEBUG("PaymentScreen") << "customer points load error:" << points.errorMessage();
                co_return;
            }
            balance = *points;
        }
    } catch (const std::exception &error) {
        QIV_DEBUG("PaymentScreen") << "point data load error:" << error.what();
        co_return;
    }
    // The estimate has its own try block because it is only information. If it throws, earn goes
    // back to 0 and the rules and balance already read are still applied.
    if (lookups.earnPoints) {
        QList<PaymentLookups::EarnLine> lines;
        for (const OrderItem &line : order.items)
            lines.append({ line.product.id, line.quantity });
        try {
            // An order that carries the remainder of a split is asked about as a later part rather
            // than a whole bill, so the lookup can tell the two apart.
            earn = co_await lookups.earnPoints(lines, order.grandTotal(),
                OrderSaleMapping::carriesSplitRemainder(order) ? PaymentLookups::EarnScope::LaterPart
                                                               : PaymentLookups::EarnScope::WholeBill);
        } catch (const std::exception &error) {
            QIV_DEBUG("PaymentScreen") << "earn estimate error:" << error.what();
            earn = 0;
        }
    }
    // Nothing above this point touches a member once waiting has begun; from here on members are
    // used, so this check must stay directly before them.
    if (!alive)
        co_return;
    m_model.applyPointData(rules, balance, earn);
    m_changed();
}

// Reads the group for a commission on the whole transaction. Without a lookup, after a failure or
// when there is no group, the model keeps what it had and no redraw is asked for.
QCoro::Task<void> PaymentSummaryPanel::loadTxCommissionGroup()
{
    if (!m_lookups.transactionCommissionGroup)
        co_return;
    const QPointer<QWidget> alive = m_context;
    // A copy of the function, so that it outlives this object if the page closes during the wait.
    const auto lookup = m_lookups.transactionCommissionGroup;
    std::optional<CommissionGroup> group;
    try {
        Result<std::optional<CommissionGroup>> read = co_await lookup();
        if (!read) {
            QIV_WARN("PaymentScreen") << "transaction commission group error:" << read.errorMessage();
            co_return;
        }
        group = std::move(read).value();
    } catch (const std::exception &error) {
        QIV_WARN("PaymentScreen") << "transaction commission group error:" << error.what();
        co_return;
    }
    // The order of the two tests does not matter, but both must pass before m_model is touched:
    // the first protects against a closed page, the second avoids a redraw with nothing new in it.
    if (!alive || !group)
        co_return;
    m_model.applyTxCommissionGroup(group);
    m_changed();
}

// --- drawing ----------------------------------------------------------------------

QString PaymentSummaryPanel::styleSheet()
{
    // The application's button padding leaves the 36-px point steppers no room for their sign.
    return QivTheme::css(
        QStringLiteral("#summaryPanel, #totalHeader { background: white; }"
                       "#quantityChip { color: @primary; background: @primaryFill; border-radius: @radiusBadge;"
                       " padding: 3px 6px; }"
                       "#detailsBar { background: @surfaceMuted; }"
                       "#pointsBadge { background: @amberFill; border-radius: @radiusChip; }"
                       "#pointRedeemSection { background: @amberTint; border: 1px solid @amberBorder;"
                       " border-radius: @radiusButton; }"
                       "QPushButton#pointMinus, QPushButton#pointPlus { padding: 0px; }"
                       "#txCommissionSection { background: %1; border-radius: @radiusButton; }"
                       "QPushButton#txCommissionButton { background: @teal; color: white; border: none;"
                       " border-radius: 16px; padding: 4px 16px; font-weight: 600; }"))
        .arg(PaymentWidgets::rgba(PaymentWidgets::teal(), 8));
}

// Returns a panel without a parent for the caller to place. From top to bottom: header, an
// optional shortfall box, the scrolling order lines, the details bar and, when opened, the
// breakdown.
QWidget *PaymentSummaryPanel::buildLeftPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("summaryPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildNewTotalHeader());
    column->addWidget(PaymentWidgets::divider(panel));

    // Shown only for cash, only once something has been typed and only while it is too little.
    // Without the test for typed text, a cashier who has not started yet could already be told
    // that money is missing. A change of -10000 shows the box; 0 or more does not.
    if (m_model.selectedMethod() == PaymentModel::kCash && !m_model.tenderText().isEmpty()
        && m_model.changeAmount() < 0) {
        auto *shortfall = new QWidget(panel);
        shortfall->setObjectName(QStringLiteral("summaryShortfall"));
        auto *box = new QVBoxLayout(shortfall);
        box->setContentsMargins(16, 10, 16, 0);
        box->addWidget(buildChangeDisplay());
        column->addWidget(shortfall);
    }

    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("orderLines"));
    auto *lineColumn = new QVBoxLayout(lines);
    lineColumn->setContentsMargins(16, 8, 16, 8);
    lineColumn->setSpacing(0);
    // The divider goes in front of each line except the first, so three lines get two dividers and
    // none is left hanging at the end.
    for (qsizetype i = 0; i < m_model.order().items.size(); ++i) {
        if (i > 0)
            lineColumn->addWidget(PaymentWidgets::divider(lines));
        lineColumn->addWidget(buildOrderLine(m_model.order().items.at(i)));
    }
    lineColumn->addStretch(1);
    // Stretch 1 gives the order lines the height the other parts leave over, and they scroll when
    // that is not enough.
    column->addWidget(PaymentWidgets::scroll(lines, QStringLiteral("orderLinesScroll"), panel), 1);
    column->addWidget(PaymentWidgets::divider(panel));
    column->addWidget(buildDetailsBar());
    if (m_model.showDetails()) {
        auto *breakdown = PaymentWidgets::scroll(buildBreakdown(), QStringLiteral("breakdownScroll"), panel);
        breakdown->setMaximumHeight(360);
        // The minimum keeps the stretching order lines from squeezing the breakdown. Content 200
        // high gets at least 200 and need not scroll; content 500 high has minimum and maximum
        // both at 360 and scrolls inside that.
        breakdown->setMinimumHeight(std::min(360, breakdown->widget()->sizeHint().height()));
        column->addWidget(breakdown);
    }
    return panel;
}

// The value label has the same object name in each cell; callers name the cell itself, so a value
// is found through its cell. `isBold` also enlarges the value from 13 to 15.
QWidget *PaymentSummaryPanel::headerInfoCell(const QString &label, const QString &value, bool isBold)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(PaymentWidgets::label(label, cell, 10, QFont::Normal, QivTheme::textSecondary()));
    auto *valueLabel = PaymentWidgets::label(value, cell, isBold ? 15 : 13, isBold ? QFont::Bold : QFont::DemiBold);
    valueLabel->setObjectName(QStringLiteral("value"));
    column->addWidget(valueLabel);
    return cell;
}

// The whole band is one tap target that opens or closes the details, just like the bar below the
// order lines. Closed, it shows only the order number and the item count.
QWidget *PaymentSummaryPanel::buildNewTotalHeader()
{
    auto *band = new PaymentTapArea;
    band->setObjectName(QStringLiteral("totalHeader"));
    // The model is switched before m_changed() runs, so a redraw started by that call already
    // reads the new state.
    QObject::connect(band, &PaymentTapArea::clicked, m_context, [this] {
        m_model.toggleDetails();
        m_changed();
    });
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    const Order &order = m_model.order();
    auto *top = new QHBoxLayout;
    QWidget *number = headerInfoCell(
        QStringLiteral("No Transaksi"), order.orderNumber.isEmpty() ? QStringLiteral("—") : order.orderNumber);
    number->setObjectName(QStringLiteral("orderNumberCell"));
    QWidget *items = headerInfoCell(
        QStringLiteral("Jumlah Item"), PaymentModel::realText(order.totalItems()) + QStringLiteral(" item"));
    items->setObjectName(QStringLiteral("itemCountCell"));
    top->addWidget(number, 1);
    top->addWidget(items, 1);
    auto *arrow = new QLabel(band);
    QPixmap chevron = QivIcons::pixmap(QivIcons::Shape::ChevronDown, QivTheme::textSecondary(), 22);
    // The icon points down while closed and is turned to point up while open.
    if (m_model.showDetails())
        chevron = chevron.transformed(QTransform().rotate(180));
    arrow->setPixmap(chevron);
    top->addWidget(arrow, 0, Qt::AlignVCenter);
    column->addLayout(top);

    // The amounts below belong to the opened state. While closed, the amount due can still be read
    // on the details bar.
    if (!m_model.showDetails())
        return band;
    const double deduction = m_model.complimentDeduction();
    const double fee = m_model.mdrFeeAmount();
    // One caption has to serve when a deduction and a fee occur together, and the deduction wins.
    // The lines further down are tested separately, so both can still appear under it.
    const QString totalLabel = deduction > 0 ? QStringLiteral("Bayar (Diskon)")
        : fee > 0                            ? QStringLiteral("Total + MDR")
                                             : QStringLiteral("Total Tagihan");
    // Only the fee is added here; the deduction affects the caption and its own line, not this
    // sum. With 90000 due now and a fee of 700 the cell shows 90700.
    const double total = m_model.amountDueNow() + (fee > 0 ? fee : 0);
    auto *second = new QHBoxLayout;
    QWidget *totalCell = headerInfoCell(totalLabel, CurrencyFormatter::format(total), true);
    totalCell->setObjectName(QStringLiteral("totalCell"));
    QWidget *paidCell = headerInfoCell(QStringLiteral("Total Bayar"),
        m_model.paidAmount() > 0 ? CurrencyFormatter::format(m_model.paidAmount()) : QStringLiteral("—"));
    paidCell->setObjectName(QStringLiteral("paidCell"));
    second->addWidget(totalCell, 1);
    second->addWidget(paidCell, 1);
    // An empty space as wide as the arrow in the first row, so that the two columns of both rows
    // line up.
    second->addSpacing(arrow->sizeHint().width());
    column->addLayout(second);
    if (deduction > 0) {
        auto *line = PaymentWidgets::label(QStringLiteral("Diskon: -") + CurrencyFormatter::format(deduction), band, 10,
            QFont::Medium, PaymentWidgets::green());
        line->setObjectName(QStringLiteral("headerDiscount"));
        column->addWidget(line);
    }
    if (fee > 0) {
        auto *line = PaymentWidgets::label(QStringLiteral("+ MDR: ") + CurrencyFormatter::format(fee), band, 10,
            QFont::Medium, PaymentWidgets::orange());
        line->setObjectName(QStringLiteral("headerMdr"));
        column->addWidget(line);
    }
    return band;
}

// Draws one order line as three columns: the quantity chip, the texts with the product name,
// commission name and modifiers, and the amount. The columns are aligned to the top because the
// middle one can grow to several rows.
QWidget *PaymentSummaryPanel::buildOrderLine(const OrderItem &line)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("orderLine"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);

    // Not PaymentWidgets::label: its own sheet would clear the chip's fill.
    auto *chip = new QLabel(PaymentModel::quantityChip(line.quantity), row);
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(QivTheme::textFont(11, QFont::Bold));
    chip->setObjectName(QStringLiteral("quantityChip"));
    chip->setAlignment(Qt::AlignCenter);
    // A common minimum width lets product names start at the same place for short quantities; a
    // longer text may still widen its chip.
    chip->setMinimumWidth(36);
    layout->addWidget(chip, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = PaymentWidgets::label(line.product.name, row, 12, QFont::DemiBold);
    name->setObjectName(QStringLiteral("productName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    // The name is optional and may also be present but empty; both tests are needed to avoid an
    // icon with no name beside it.
    if (line.commissionUserName && !line.commissionUserName->isEmpty()) {
        auto *badge = new QHBoxLayout;
        badge->setSpacing(4);
        auto *icon = new QLabel(row);
        icon->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Badge, PaymentWidgets::teal(), 14));
        badge->addWidget(icon);
        auto *who = PaymentWidgets::label(*line.commissionUserName, row, 10, QFont::Medium, PaymentWidgets::teal());
        who->setObjectName(QStringLiteral("commissionBadge"));
        badge->addWidget(who);
        badge->addStretch(1);
        texts->addLayout(badge);
    }
    // The modifier rows come from the model's helper, each with a count. The count is written only
    // from 2 upwards, so a single modifier reads "+ name" and a double one "+ name x2".
    for (const PaymentModel::ModifierRow &modifier : PaymentModel::modifierRows(line)) {
        auto *modifierRow = new QHBoxLayout;
        QString text = QStringLiteral("+ ") + modifier.name;
        if (modifier.count > 1)
            text += QStringLiteral(" x%1").arg(modifier.count);
        auto *label = PaymentWidgets::label(text, row, 10, QFont::Normal, QivTheme::textSecondary());
        label->setObjectName(QStringLiteral("modifierRow"));
        modifierRow->addWidget(label, 1);
        // The price for the count of that row: 3000 taken twice shows 6000. It is not multiplied
        // by the line's quantity here, and a free modifier gets no amount at all.
        const double amount = modifier.price * modifier.count;
        if (amount > 0) {
            auto *price = PaymentWidgets::label(QStringLiteral("+") + CurrencyFormatter::format(amount), row, 10,
                QFont::Normal, PaymentWidgets::grey());
            price->setObjectName(QStringLiteral("modifierAmount"));
            modifierRow->addWidget(price);
        }
        texts->addLayout(modifierRow);
    }
    layout->addLayout(texts, 1);
    // Product price times quantity, so 20000 taken twice shows 40000. The modifier amounts are not
    // added into this figure; they stand on their own rows.
    auto *amount = PaymentWidgets::label(
        CurrencyFormatter::format(line.product.price * line.quantity), row, 12, QFont::DemiBold);
    amount->setObjectName(QStringLiteral("lineAmount"));
    layout->addWidget(amount, 0, Qt::AlignTop);
    return row;
}

// Stays visible whether the details are open or closed, so the amount to pay now can always be
// read. Tapping anywhere on it toggles the details.
QWidget *PaymentSummaryPanel::buildDetailsBar()
{
    auto *bar = new PaymentTapArea;
    bar->setObjectName(QStringLiteral("detailsBar"));
    QObject::connect(bar, &PaymentTapArea::clicked, m_context, [this] {
        m_model.toggleDetails();
        m_changed();
    });
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    auto *arrow = new QLabel(bar);
    QPixmap chevron = QivIcons::pixmap(QivIcons::Shape::ChevronDown, QivTheme::primary(), 20);
    // Turned the opposite way from the icon in the header: this one points up while the details
    // are closed and down while they are open.
    if (!m_model.showDetails())
        chevron = chevron.transformed(QTransform().rotate(180));
    arrow->setPixmap(chevron);
    row->addWidget(arrow);
    auto *toggle = PaymentWidgets::label(
        m_model.showDetails() ? QStringLiteral("Sembunyikan Rincian") : QStringLiteral("Lihat Rincian"), bar, 11,
        QFont::DemiBold, QivTheme::primary());
    toggle->setObjectName(QStringLiteral("detailsToggle"));
    row->addWidget(toggle, 1);
    auto *total = new QVBoxLayout;
    total->setSpacing(0);
    // With a split part set, the amount below is only what is paid now, so the caption must not
    // call it the grand total.
    auto *caption = PaymentWidgets::label(
        m_model.splitPayNowAmount() ? QStringLiteral("Bayar Sekarang") : QStringLiteral("Grand Total"), bar, 10,
        QFont::Normal, QivTheme::textSecondary());
    caption->setAlignment(Qt::AlignRight);
    caption->setObjectName(QStringLiteral("dueCaption"));
    auto *amount = PaymentWidgets::label(CurrencyFormatter::format(m_model.amountDueNow()), bar, 18, QFont::Bold);
    amount->setAlignment(Qt::AlignRight);
    amount->setObjectName(QStringLiteral("dueAmount"));
    total->addWidget(caption);
    total->addWidget(amount);
    row->addLayout(total);
    return bar;
}

// Lists how the bill is made up, with rows left out when their amount is zero. The redeem and
// commission controls sit between the figures, so this part is more than a display: taps in it
// change the model.
QWidget *PaymentSummaryPanel::buildBreakdown()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("breakdown"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 6, 16, 12);
    column->setSpacing(2);
    const Order &order = m_model.order();
    const QColor text = QivTheme::textOnSurface();
    column->addWidget(PaymentWidgets::row(box, QStringLiteral("Subtotal"), CurrencyFormatter::format(order.subtotal()),
        text, QStringLiteral("rowSubtotal")));
    if (order.orderDiscount() > 0)
        column->addWidget(PaymentWidgets::row(box, QStringLiteral("Diskon"),
            QStringLiteral("-") + CurrencyFormatter::format(order.orderDiscount()), PaymentWidgets::green(),
            QStringLiteral("rowDiscount")));
    // The switch and the amount are both tested, so a disabled tax gets no row even if an amount
    // is still reported. Name and percentage are filled in by one arg() call, which works in a
    // single pass: a tax name that itself contains "%2" is left as it is.
    if (order.taxEnabled && order.taxAmount() > 0)
        column->addWidget(PaymentWidgets::row(box,
            QStringLiteral("%1 (%2%)").arg(order.taxName, QString::number(PaymentModel::wholePercent(order.taxRate))),
            CurrencyFormatter::format(order.taxAmount()), text, QStringLiteral("rowTax")));
    if (order.serviceChargeEnabled && order.serviceChargeAmount() > 0)
        column->addWidget(PaymentWidgets::row(box,
            QStringLiteral("Service (%1%)").arg(PaymentModel::wholePercent(order.serviceChargeRate)),
            CurrencyFormatter::format(order.serviceChargeAmount()), text, QStringLiteral("rowService")));
    if (m_model.showsPointRedeem())
        column->addWidget(buildPointRedeemSection());
    // Tested apart from the redeem section, so the row depends only on there being a discount and
    // not on whether the controls are shown.
    if (m_model.pointDiscountAmount() > 0)
        column->addWidget(PaymentWidgets::row(box, QStringLiteral("Diskon Poin"),
            QStringLiteral("-") + CurrencyFormatter::format(m_model.pointDiscountAmount()), PaymentWidgets::green(),
            QStringLiteral("rowPointDiscount")));
    // Added without a test, because the builder returns an empty widget of no height when there is
    // no group.
    column->addWidget(buildTransactionCommissionSection());
    // Points need someone to receive them, so an estimate alone is not enough; the order must also
    // have a customer.
    if (order.customerId && m_model.pointsToEarn() > 0) {
        auto *badge = new QWidget(box);
        badge->setObjectName(QStringLiteral("pointsBadge"));
        badge->setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(badge);
        row->setContentsMargins(10, 6, 10, 6);
        auto *star = new QLabel(badge);
        star->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Star, QivTheme::amberDeep(), 16));
        row->addWidget(star);
        row->addWidget(PaymentWidgets::label(QStringLiteral("Poin diperoleh:"), badge, 11, QFont::Medium), 1);
        auto *earned = PaymentWidgets::label(
            QStringLiteral("+%1 poin").arg(m_model.pointsToEarn()), badge, 11, QFont::Bold, QivTheme::amberStrong());
        earned->setObjectName(QStringLiteral("pointsEarned"));
        row->addWidget(earned);
        column->addSpacing(6);
        column->addWidget(badge);
    }
    return box;
}

// Lets the cashier choose a redeem rule and, once one is chosen, how many points to spend on it.
// The first entry means no redemption, so the rule at position i of the affordable list is entry i
// + 1 of the box.
QWidget *PaymentSummaryPanel::buildPointRedeemSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("pointRedeemSection"));
    section->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto *title = new QHBoxLayout;
    auto *star = new QLabel(section);
    star->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Star, QivTheme::amberDeep(), 16));
    title->addWidget(star);
    auto *caption = PaymentWidgets::label(
        QStringLiteral("Tukar Poin (%1 tersedia)").arg(m_model.customerPoints()), section, 12, QFont::DemiBold);
    caption->setObjectName(QStringLiteral("pointRedeemTitle"));
    title->addWidget(caption, 1);
    column->addLayout(title);

    auto *rules = new QivComboBox(section);
    rules->setObjectName(QStringLiteral("pointRuleCombo"));
    rules->setPlaceholderText(QStringLiteral("Pilih aturan tukar poin"));
    rules->addItem(QStringLiteral("Tidak tukar poin"));
    const QList<PaymentModel::RedeemRule> affordable = m_model.affordableRules();
    // A chosen rule that is no longer in the affordable list leaves -1, which shows the
    // placeholder. Starting from 0 would claim that no points are redeemed while the model still
    // holds a rule.
    int current = m_model.selectedRedeemRule() ? -1 : 0;
    for (qsizetype i = 0; i < affordable.size(); ++i) {
        const PaymentModel::RedeemRule &rule = affordable.at(i);
        rules->addItem(QStringLiteral("%1 (%2 poin)").arg(rule.name, QString::number(rule.pointsRequired)));
        // With no rule chosen the optional is empty and equals none of the rules, so the first
        // entry stays current.
        if (m_model.selectedRedeemRule() == rule)
            current = int(i) + 1;
    }
    rules->setCurrentIndex(current);
    // The handler keeps its own copy of the list that filled the box, so an index still means the
    // same rule if the model's list has changed since. activated() fires for the user's choice and
    // not for setCurrentIndex(), so building the box does not start a redraw.
    QObject::connect(rules, &QComboBox::activated, m_context, [this, affordable](int index) {
        // Entry 0 clears the rule and entry 2 selects affordable.at(1). The upper test keeps an
        // index beyond the list from reading past its end.
        if (index <= 0)
            m_model.selectRedeemRule(std::nullopt);
        else if (index - 1 < affordable.size())
            m_model.selectRedeemRule(affordable.at(index - 1));
        m_changed();
    });
    column->addWidget(rules);

    // Without a rule there is nothing to multiply, so the steppers and the saving are left out
    // entirely.
    if (m_model.selectedRedeemRule()) {
        auto *row = new QHBoxLayout;
        row->addWidget(PaymentWidgets::label(
                           QStringLiteral("Jumlah poin:"), section, 11, QFont::Normal, QivTheme::textSecondary()),
            1);
        // Drawn signs: the "+" and "−" characters came out as broken glyphs
        // in the outlined square on a till's fonts.
        const auto stepButton = [section](PaymentIcons::Shape sign, const QString &name, bool enabled) {
            auto *button = new QPushButton(section);
            button->setObjectName(name);
            // The button has only a drawn icon, so the sign is given as its accessible name for
            // screen readers and other tools that look for text.
            button->setAccessibleName(sign == PaymentIcons::Shape::Plus ? QStringLiteral("+") : QStringLiteral("−"));
            // The colour follows the enabled state at build time. Changing only setEnabled() later
            // would leave the old colour; a redraw sets both.
            button->setIcon(PaymentIcons::icon(sign, enabled ? QivTheme::primary() : QivTheme::textFaint()));
            button->setIconSize(QSize(18, 18));
            button->setFixedSize(36, 36);
            button->setEnabled(enabled);
            button->setCursor(Qt::PointingHandCursor);
            button->setProperty("qivRole", QStringLiteral("outlined"));
            return button;
        };
        // The limits come from the model and are read once while building, so after each step
        // m_changed() has to bring a fresh section for the buttons to be right again.
        QPushButton *minus
            = stepButton(PaymentIcons::Shape::Minus, QStringLiteral("pointMinus"), m_model.canDecreaseMultiplier());
        QPushButton *plus
            = stepButton(PaymentIcons::Shape::Plus, QStringLiteral("pointPlus"), m_model.canIncreaseMultiplier());
        QObject::connect(minus, &QPushButton::clicked, m_context, [this] {
            m_model.decreaseMultiplier();
            m_changed();
        });
        QObject::connect(plus, &QPushButton::clicked, m_context, [this] {
            m_model.increaseMultiplier();
            m_changed();
        });
        // The number between the buttons is the model's count of points to redeem, not the
        // multiplier that the buttons change.
        auto *count = PaymentWidgets::label(QString::number(m_model.pointsToRedeem()), section, 13, QFont::Bold);
        count->setObjectName(QStringLiteral("pointsToRedeem"));
        count->setAlignment(Qt::AlignCenter);
        // Keeps the steppers in place under the finger while the number gains or loses a digit, as
        // long as it fits in 44 px.
        count->setMinimumWidth(44);
        row->addWidget(minus);
        row->addWidget(count);
        row->addWidget(plus);
        column->addLayout(row);
        auto *saving
            = PaymentWidgets::label(QStringLiteral("Hemat ") + CurrencyFormatter::format(m_model.pointDiscountAmount()),
                section, 11, QFont::DemiBold, PaymentWidgets::green());
        saving->setObjectName(QStringLiteral("pointSaving"));
        column->addWidget(saving);
    }
    return section;
}

// Shows the group and the employee chosen for it, with a button that opens the picker.
QWidget *PaymentSummaryPanel::buildTransactionCommissionSection()
{
    const std::optional<CommissionGroup> &group = m_model.txCommissionGroup();
    if (!group) {
        // An empty widget instead of a null pointer lets the caller add the result without a test.
        auto *none = new QWidget;
        none->setFixedHeight(0);
        return none;
    }
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("txCommissionSection"));
    section->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(section);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(section);
    icon->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::People, PaymentWidgets::teal(), 20));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(PaymentWidgets::label(
        QStringLiteral("Komisi ") + group->name, section, 10, QFont::Normal, QivTheme::textSecondary()));
    // The id decides whether someone is chosen. If the id is there but the name is not, the name
    // stays blank and the button still offers to change the choice.
    const bool chosen = m_model.txCommissionUserId().has_value();
    auto *who = chosen
        ? PaymentWidgets::label(m_model.txCommissionUserName().value_or(QString()), section, 12, QFont::Bold)
        : PaymentWidgets::label(QStringLiteral("Belum dipilih"), section, 12, QFont::Normal, QivTheme::textFaint());
    who->setObjectName(QStringLiteral("txCommissionEmployee"));
    texts->addWidget(who);
    row->addLayout(texts, 1);
    auto *button = new QPushButton(chosen ? QStringLiteral("Ganti") : QStringLiteral("Pilih"), section);
    button->setObjectName(QStringLiteral("txCommissionButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(32);
    // The picker runs its own event loop, so it is opened through a zero timer after the click has
    // been fully handled. Opened directly, a redraw during or after it could delete this button
    // while its own signal was still being delivered. The timer is bound to m_context and does not
    // fire once that is gone.
    QObject::connect(button, &QPushButton::clicked, m_context,
        [this] { QTimer::singleShot(0, m_context, [this] { openTxCommissionPicker(); }); });
    row->addWidget(button);
    return section;
}

// Runs the picker and waits for it. It works on a copy of the group, because events go on being
// handled while the sheet is open and the model may change in that time.
void PaymentSummaryPanel::openTxCommissionPicker()
{
    const std::optional<CommissionGroup> group = m_model.txCommissionGroup();
    if (!group)
        return;
    auto *sheet = new TxCommissionSheet(m_context, *group, m_model.txCommissionUserId());
    // The page can be destroyed while exec() is running and take the sheet with it. A null guard
    // then means that neither the sheet nor this object may be touched, so the method returns at
    // once.
    const QPointer<TxCommissionSheet> guard = sheet;
    sheet->exec();
    if (!guard)
        return;
    // Both answers are copied out before the sheet is deleted, since they are read from it.
    const TxCommissionSheet::Outcome outcome = sheet->outcome();
    const std::optional<CommissionGroupEmployee> chosen = sheet->chosen();
    delete sheet;
    // Choosing and skipping are different answers and the model is told which one it was. Closing
    // the sheet in another way, or a choice that brings no employee, changes nothing and asks for
    // no redraw.
    if (outcome == TxCommissionSheet::Outcome::Chosen && chosen)
        m_model.chooseTxCommissionEmployee(*chosen);
    else if (outcome == TxCommissionSheet::Outcome::Skipped)
        m_model.skipTxCommission();
    else
        return;
    m_changed();
}

// Handles either direction of the difference, although buildLeftPanel() calls it only for a
// shortfall. The sign picks the caption and one colour, which the text, the border and the fill
// all share.
QWidget *PaymentSummaryPanel::buildChangeDisplay()
{
    const double change = m_model.changeAmount();
    // An exact payment gives 0, which counts as change and not as a shortfall. The trailing
    // underscore is needed because `short` is a keyword.
    const bool short_ = change < 0;
    const QColor color = short_ ? PaymentWidgets::red() : PaymentWidgets::green();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("changeDisplay"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The colour depends on the amount, so this box carries its own style sheet instead of a rule
    // in styleSheet(). The selector by name keeps the border off the labels inside.
    box->setStyleSheet(QStringLiteral("#changeDisplay { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(PaymentWidgets::rgba(color, 8), PaymentWidgets::rgba(color, 35)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    auto *caption = PaymentWidgets::label(
        short_ ? QStringLiteral("Kurang") : QStringLiteral("Kembalian"), box, 12, QFont::DemiBold, color);
    caption->setObjectName(QStringLiteral("changeCaption"));
    row->addWidget(caption, 1);
    // The caption already gives the direction, so the amount is shown without a sign: -10000 reads
    // "Kurang" with 10000.
    auto *amount = PaymentWidgets::label(CurrencyFormatter::format(std::abs(change)), box, 20, QFont::Bold, color);
    amount->setObjectName(QStringLiteral("changeAmount"));
    row->addWidget(amount);
    return box;
}
