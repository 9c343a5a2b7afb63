/*
 * Lays out one stored sale as a scrolling card with a row of buttons below it. The constructor
 * takes its own copies of the sale and the options and then builds the card once; nothing
 * refreshes the labels afterwards, so a changed sale needs a new dialog. Amounts are shown as the
 * sale stores them, apart from the change, which HistoryReceipt works out. The sale's status picks
 * both the coloured box under the payments and the buttons offered. A click hands the sale back
 * through the callbacks in the options, and an empty callback is skipped.
 */
#include "features/transactions/transaction_detail_dialog.h"

#include "orders/history_receipt.h"
#include "services/transactions/history_list.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *detailRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    QivTheme::setRole(rule, QivTheme::Role::Divider);
    return rule;
}

QLabel *detailHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    heading->setFont(QivTheme::textFont(13, QFont::Bold));
    return heading;
}

} // namespace

TransactionDetailDialog::TransactionDetailDialog(QWidget *context, Transaction sale, Options options)
    : QivModalBarrier(context), m_sale(std::move(sale)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("transactionDetailDialog"));
    setMaxCardWidth(kMaxWidth);
    setBarrierDismissible(true);
    build();
}

QString TransactionDetailDialog::typeLabel(const QString &orderType)
{
    // The names the list beside it and the selling screen use.
    return orderType.isEmpty() ? QStringLiteral("Order") : HistoryList::orderTypeText(orderType);
}

// The widget has no parent yet, so the caller must add it to a layout, whose widget then owns it.
// The given name goes on the whole line, while the two labels are named alike in each row, so a
// single value has to be looked up through its row.
QWidget *TransactionDetailDialog::row(const QString &label, const QString &value, const QString &name) const
{
    auto *line = new QWidget;
    line->setObjectName(name);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *left = new QLabel(label, line);
    left->setObjectName(QStringLiteral("detailLabel"));
    left->setStyleSheet(QivTheme::css(QStringLiteral("color: @textSecondary; font-size: 13pt;")));
    auto *right = new QLabel(value, line);
    right->setObjectName(QStringLiteral("detailValue"));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->setStyleSheet(QStringLiteral("font-size: 13pt;"));
    layout->addWidget(left);
    layout->addWidget(right, 1);
    return line;
}

// The button starts without a parent and gets one when the row of actions joins the card's layout
// in build(). The action is connected with the dialog as context, so it cannot run once the dialog
// is destroyed.
QWidget *TransactionDetailDialog::actionCell(
    const QString &name, const QString &label, const QString &glyph, const QColor &color, std::function<void()> action)
{
    auto *cell = new QPushButton;
    cell->setObjectName(name);
    cell->setCursor(Qt::PointingHandCursor);
    cell->setMinimumHeight(52);
    cell->setFlat(true);
    cell->setText(glyph + QLatin1Char('\n') + label);
    cell->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                       " font-size: 10pt; font-weight: 600; }")
                            .arg(color.name()));
    connect(cell, &QPushButton::clicked, this, std::move(action));
    return cell;
}

// Fills the card from top to bottom. Only the body sits in the scroll area, so the title and the
// buttons stay in view when resizeEvent() limits the card's height.
void TransactionDetailDialog::build()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("transactionDetailCard"));
    // The selector names the card because a style sheet also reaches child widgets, and a bare
    // QFrame selector would match the labels too, QLabel being a QFrame.
    card->setStyleSheet(QStringLiteral("QFrame#transactionDetailCard { background: white; border-radius: 20px; }"));
    m_cardWidget = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 8);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(QStringLiteral("🧾"), card);
    icon->setStyleSheet(QStringLiteral("font-size: 22px;"));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Detail Transaksi"), card);
    title->setObjectName(QStringLiteral("detailTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    titles->addWidget(title);
    auto *number = new QLabel(m_sale.orderNumber, card);
    number->setObjectName(QStringLiteral("detailOrderNumber"));
    QivTheme::setRole(number, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    titles->addWidget(number);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setAutoRaise(true);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    // The body follows the width of the viewport, so long names wrap; the horizontal bar is off,
    // so there is no scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("detailBody"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(2);

    rows->addWidget(row(QStringLiteral("Tipe"), typeLabel(m_sale.orderType), QStringLiteral("detailRowTipe")));
    // Table and customer are optional and get no row when unset. The test is for a value being
    // there, not for its text, so a set but empty name still gives a row with a blank right side.
    if (m_sale.tableName)
        rows->addWidget(row(QStringLiteral("Meja"), *m_sale.tableName, QStringLiteral("detailRowMeja")));
    if (m_sale.customerName)
        rows->addWidget(row(QStringLiteral("Pelanggan"), *m_sale.customerName, QStringLiteral("detailRowPelanggan")));
    rows->addWidget(row(QStringLiteral("Kasir"), m_sale.cashierName, QStringLiteral("detailRowKasir")));
    rows->addWidget(
        row(QStringLiteral("Waktu"), DateFormatter::formatDateTime(DateFormatter::inOutletZone(m_sale.createdAt)),
            QStringLiteral("detailRowWaktu")));
    rows->addWidget(detailRule(body));
    rows->addWidget(detailHeading(QStringLiteral("Items"), body));
    // Lines with a quantity of zero or less are left out of the list only. The sums further down
    // come from the sale itself, so skipping a line does not change them. The as_const keeps the
    // loop from detaching the shared list.
    for (const TransactionItem &item : std::as_const(m_sale.items)) {
        if (item.quantity <= 0)
            continue;
        auto *line = new QWidget(body);
        line->setObjectName(QStringLiteral("detailItem"));
        auto *lineColumn = new QVBoxLayout(line);
        lineColumn->setContentsMargins(0, 2, 0, 2);
        lineColumn->setSpacing(0);
        auto *top = new QHBoxLayout;
        auto *quantity = new QLabel(HistoryReceipt::quantityText(item.quantity) + QLatin1Char('x'), line);
        quantity->setObjectName(QStringLiteral("detailItemQuantity"));
        quantity->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-weight: 600;")));
        top->addWidget(quantity);
        auto *name = new QLabel(item.productName, line);
        name->setObjectName(QStringLiteral("detailItemName"));
        name->setWordWrap(true);
        top->addWidget(name, 1);
        auto *total = new QLabel(CurrencyFormatter::format(item.total), line);
        total->setObjectName(QStringLiteral("detailItemTotal"));
        top->addWidget(total);
        lineColumn->addLayout(top);
        if (const QString options = HistoryReceipt::optionsText(item); !options.isEmpty()) {
            auto *chosen = new QLabel(options, line);
            chosen->setObjectName(QStringLiteral("detailItemOptions"));
            chosen->setIndent(24);
            chosen->setWordWrap(true);
            QivTheme::setRole(chosen, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
            lineColumn->addWidget(chosen);
        }
        if (item.commissionEmployee && !item.commissionEmployee->isEmpty()) {
            auto *employee = new QLabel(QStringLiteral("👤 ") + *item.commissionEmployee, line);
            employee->setObjectName(QStringLiteral("detailItemEmployee"));
            employee->setIndent(24);
            QivTheme::setRole(employee, QivTheme::Role::Accent, QivTheme::FontSize::Xs);
            lineColumn->addWidget(employee);
        }
        rows->addWidget(line);
    }
    rows->addWidget(detailRule(body));
    rows->addWidget(row(
        QStringLiteral("Subtotal"), CurrencyFormatter::format(m_sale.subtotal), QStringLiteral("detailRowSubtotal")));
    // Discount, tax and service appear only above zero, while the subtotal is shown regardless.
    // The discount is held as a positive amount and gets its minus here: a discount of 5000 is
    // formatted as 5000 and then has '-' put in front.
    if (m_sale.discount > 0) {
        rows->addWidget(row(QStringLiteral("Diskon"), QLatin1Char('-') + CurrencyFormatter::format(m_sale.discount),
            QStringLiteral("detailRowDiskon")));
    }
    // The tax label comes from the options rather than the sale, so an old sale shows the name in
    // use when the dialog opened.
    if (m_sale.tax > 0)
        rows->addWidget(row(m_options.taxName, CurrencyFormatter::format(m_sale.tax), QStringLiteral("detailRowTax")));
    if (m_sale.serviceCharge > 0) {
        rows->addWidget(row(QStringLiteral("Service"), CurrencyFormatter::format(m_sale.serviceCharge),
            QStringLiteral("detailRowService")));
    }
    // The total is the stored grandTotal, not a sum of the rows above. The line is built by hand
    // because row() fixes its fonts at 13pt.
    auto *grand = new QWidget(body);
    grand->setObjectName(QStringLiteral("detailRowGrandTotal"));
    auto *grandRow = new QHBoxLayout(grand);
    grandRow->setContentsMargins(0, 6, 0, 6);
    auto *grandLabel = new QLabel(QStringLiteral("Grand Total"), grand);
    grandLabel->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    auto *grandValue = new QLabel(CurrencyFormatter::format(m_sale.grandTotal), grand);
    grandValue->setObjectName(QStringLiteral("detailGrandTotal"));
    grandValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grandValue->setStyleSheet(QivTheme::css(QStringLiteral("color: @error; font-size: 18pt; font-weight: 700;")));
    grandRow->addWidget(grandLabel);
    grandRow->addWidget(grandValue, 1);
    rows->addWidget(grand);
    rows->addWidget(detailRule(body));
    rows->addWidget(detailHeading(QStringLiteral("Pembayaran"), body));
    // One row per payment, so a sale paid in two ways shows two. With the method "cash", a label
    // of "cash" or of blanks goes through labelFor(), while "Tunai" is shown as it is. The
    // comparison is exact, so "Cash" counts as a label of its own.
    for (const Payment &payment : std::as_const(m_sale.payments)) {
        // Older rows carry the method's key as its label.
        const QString label = payment.methodLabel.trimmed().isEmpty() || payment.methodLabel == payment.method
            ? Payment::labelFor(payment.method)
            : payment.methodLabel;
        rows->addWidget(row(label, CurrencyFormatter::format(payment.amount), QStringLiteral("detailPayment")));
    }
    if (const double change = HistoryReceipt::changeGiven(m_sale); change > 0)
        rows->addWidget(
            row(QStringLiteral("Kembalian"), CurrencyFormatter::format(change), QStringLiteral("detailChange")));

    // The branches exclude each other, so at most one box is shown. A voided sale gets its title
    // even when neither reason nor approver is set; each of those adds a line only if present.
    if (m_sale.status == TransactionStatuses::Voided) {
        auto *box = new QFrame(body);
        box->setObjectName(QStringLiteral("detailVoidBox"));
        box->setStyleSheet(
            QivTheme::css(QStringLiteral("QFrame#detailVoidBox { background: @dangerFill;"
                                         " border: 1px solid @dangerBorder; border-radius: @radiusButton; }")));
        auto *boxColumn = new QVBoxLayout(box);
        auto *boxTitle = new QLabel(QStringLiteral("⚠ TRANSAKSI VOID"), box);
        boxTitle->setObjectName(QStringLiteral("detailVoidTitle"));
        boxTitle->setStyleSheet(QivTheme::css(QStringLiteral("color: @error; font-weight: 700; border: none;")));
        boxColumn->addWidget(boxTitle);
        if (m_sale.voidReason) {
            auto *reason = new QLabel(QStringLiteral("Alasan: ") + *m_sale.voidReason, box);
            reason->setObjectName(QStringLiteral("detailVoidReason"));
            reason->setWordWrap(true);
            QivTheme::setRole(reason, QivTheme::Role::Error);
            boxColumn->addWidget(reason);
        }
        if (m_sale.voidApprovedBy) {
            auto *approver = new QLabel(QStringLiteral("Disetujui: ") + *m_sale.voidApprovedBy, box);
            approver->setObjectName(QStringLiteral("detailVoidApprover"));
            QivTheme::setRole(approver, QivTheme::Role::Error);
            boxColumn->addWidget(approver);
        }
        rows->addWidget(box);
    } else if (m_sale.status == TransactionStatuses::Refunded) {
        auto *box = new QFrame(body);
        box->setObjectName(QStringLiteral("detailRefundBox"));
        box->setStyleSheet(
            QivTheme::css(QStringLiteral("QFrame#detailRefundBox { background: @amberTint;"
                                         " border: 1px solid @amberBorder; border-radius: @radiusButton; }")));
        auto *boxColumn = new QVBoxLayout(box);
        auto *boxTitle = new QLabel(QStringLiteral("↺ TRANSAKSI REFUND"), box);
        boxTitle->setObjectName(QStringLiteral("detailRefundTitle"));
        boxTitle->setStyleSheet(QivTheme::css(QStringLiteral("color: @amberDeep; font-weight: 700; border: none;")));
        boxColumn->addWidget(boxTitle);
        rows->addWidget(box);
    }
    // The stretch takes up spare height, so a short sale keeps its rows together at the top.
    rows->addStretch(1);
    // Done only now because QScrollArea expects the widget to have its layout before it is handed
    // over; the scroll area then owns the body.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    column->addWidget(detailRule(card));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(0);
    const bool completed = m_sale.status == TransactionStatuses::Completed;
    QList<QWidget *> cells;
    // Sending leaves the dialog open, so this handler can use the members directly. It depends on
    // no status, like the closing button: a voided or refunded sale shows just these two.
    cells << actionCell(
        QStringLiteral("detailSend"), QStringLiteral("Kirim"), QStringLiteral("➤"), QivTheme::violetSoft(), [this] {
            if (m_options.send)
                m_options.send(m_sale);
        });
    if (completed) {
        cells << actionCell(
            QStringLiteral("detailPrint"), QStringLiteral("Cetak"), QStringLiteral("🖨"), QivTheme::blue(), [this] {
                // Copies are taken before done(), because closing may end the dialog's life and
                // with it m_options and m_sale. After that call only the locals are touched, and
                // the refund handler keeps the same order.
                const auto reprint = m_options.reprint;
                const Transaction sale = m_sale;
                done(Accepted);
                if (reprint)
                    reprint(sale);
            });
    }
    // A part of a bill paid in parts is refunded with its whole bill; the
    // refund tells when the rest is still owed.
    const bool paidPart = m_sale.status == TransactionStatuses::Partial;
    // The status and the caller's flag must both agree. A partial sale can thus offer the refund
    // although it has no print button.
    if ((completed || paidPart) && m_options.mayOfferRefund) {
        cells << actionCell(QStringLiteral("detailRefund"), QStringLiteral("Refund"), QStringLiteral("↺"),
            QivTheme::amberDeep(), [this] {
                const auto refund = m_options.refund;
                const Transaction sale = m_sale;
                done(Accepted);
                if (refund)
                    refund(sale);
            });
    }
    cells << actionCell(QStringLiteral("detailCloseAction"), QStringLiteral("Tutup"), QStringLiteral("✕"),
        QivTheme::textSecondary(), [this] { done(Rejected); });
    // Dividers go between cells and not before the first: four cells get three, two cells get one.
    // The equal stretch shares the width evenly.
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(card);
            divider->setFixedSize(1, 44);
            QivTheme::setRole(divider, QivTheme::Role::Divider);
            actions->addWidget(divider, 0, Qt::AlignVCenter);
        }
        actions->addWidget(cells.at(i), 1);
    }
    column->addLayout(actions);
    setCard(card);
}

// Limits the card to a share of the dialog's height, cut to whole pixels: a height of 601 gives
// 510.85 and so 510. The limit is set before the base class handles the event, so its own work on
// the card starts from the new value. The null check covers a resize that arrives before build()
// has made the card.
void TransactionDetailDialog::resizeEvent(QResizeEvent *event)
{
    if (m_cardWidget)
        m_cardWidget->setMaximumHeight(int(event->size().height() * kMaxHeightShare));
    QivModalBarrier::resizeEvent(event);
}
