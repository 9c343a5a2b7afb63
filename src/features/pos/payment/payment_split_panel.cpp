/*
 * Lets the cashier pay part of an order now, either as an amount or by moving products to a
 * separate bill. The chooser leads to one of two dialogs, and their answers start coroutines that
 * work through the order provider or the split flow. An amount locks the order first and enters
 * the model only afterwards; the banner shows it and offers the release. The model's busy flag
 * spans each of these operations, and the destructor releases the lock if the panel goes with an
 * amount still unpaid.
 */
#include "features/pos/payment/payment_split_panel.h"

#include "features/pos/payment/payment_icons.h"
#include "features/pos/payment/payment_widgets.h"
#include "features/pos/payment/split_chooser_dialog.h"
#include "features/pos/payment/split_nominal_dialog.h"
#include "features/pos/payment/split_product_sheet.h"
#include "orders/order_provider.h"
#include "orders/payment_model.h"
#include "orders/split_product_flow.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

PaymentSplitPanel::PaymentSplitPanel(PaymentModel &model, QWidget *context, Hooks hooks)
    : m_model(model), m_context(context), m_hooks(std::move(hooks))
{ }

PaymentSplitPanel::~PaymentSplitPanel()
{
    // An amount in the model means the order was locked for it; once paid, it is left alone here.
    // Provider and id are handed over as arguments because the coroutine can still be waiting when
    // the panel no longer exists.
    if (m_model.splitPayNowAmount() && !m_model.paymentSuccess() && m_hooks.orders)
        releaseLockAfterLeaving(m_hooks.orders, m_model.order().id);
}

// --- taps -------------------------------------------------------------------------

void PaymentSplitPanel::openChooser()
{
    // The page may close while exec runs its own event loop, taking the dialog along. The null
    // guard then stops the method before it uses the panel; the two dialogs below follow the same
    // pattern.
    auto *chooser = new SplitChooserDialog(m_context);
    const QPointer<SplitChooserDialog> guard = chooser;
    chooser->exec();
    if (!guard)
        return;
    // The choice is read and the chooser deleted before the next dialog opens. Any other choice
    // ends here with nothing changed.
    const SplitChooserDialog::Choice choice = chooser->choice();
    delete chooser;
    if (choice == SplitChooserDialog::Choice::Nominal)
        askAmount();
    else if (choice == SplitChooserDialog::Choice::Product)
        askProducts();
}

void PaymentSplitPanel::askAmount()
{
    auto *dialog = new SplitNominalDialog(m_context, m_model.effectiveGrandTotal());
    const QPointer<SplitNominalDialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return;
    const std::optional<double> amount = dialog->answer();
    delete dialog;
    if (amount)
        lockForAmount(*amount);
}

void PaymentSplitPanel::askProducts()
{
    auto *sheet = new SplitProductSheet(m_context, m_model.order());
    const QPointer<SplitProductSheet> guard = sheet;
    sheet->exec();
    if (!guard)
        return;
    // Both values are copied while the sheet still exists. An accepted sheet with nothing picked
    // counts as a cancel.
    const bool accepted = sheet->result() == QDialog::Accepted;
    const SplitProductChoice choice = sheet->choice();
    delete sheet;
    if (!accepted || choice.isEmpty())
        return;
    const std::optional<bool> yes = QivDialog::show(m_context, QStringLiteral("Pisahkan Produk?"),
        QString::number(choice.count())
            + QStringLiteral(
                " produk akan dipisah jadi nota terpisah, dibayar belakangan. Sisa produk tetap di order ini."),
        QivDialogType::warning, QStringLiteral("Ya, Pisahkan"), QStringLiteral("Batal"));
    // Closing the question without an answer gives no value, which counts as a no.
    if (yes.value_or(false))
        moveProducts(choice);
}

// --- the lock and the move --------------------------------------------------------

QCoro::Task<void> PaymentSplitPanel::lockForAmount(double amount)
{
    if (!m_hooks.orders)
        co_return;
    const QPointer<QWidget> alive = m_context;
    // Provider and id are kept as locals because the branch for a closed page runs when the panel
    // may be gone and its members cannot be read.
    OrderProvider *orders = m_hooks.orders;
    const QString orderId = m_model.order().id;
    m_model.setSplitLockBusy(true);
    m_hooks.changed();
    // The amount is applied only after this wait. If the page closes during a first split, the
    // destructor therefore sees no amount and releases nothing, which is why the branch below has
    // to undo the lock itself.
    co_await orders->setOrderSplitLock(orderId, true);
    if (!alive) {
        // Closed meanwhile: nothing pays the part, so the lock goes again.
        co_await orders->setOrderSplitLock(orderId, false);
        co_return;
    }
    m_model.applySplitAmount(amount);
    m_model.setSplitLockBusy(false);
    m_hooks.changed();
}

QCoro::Task<void> PaymentSplitPanel::releaseLock()
{
    // The busy test keeps a second tap from starting another release while one is under way.
    if (m_model.splitLockBusy() || !m_hooks.orders)
        co_return;
    const QPointer<QWidget> alive = m_context;
    OrderProvider *orders = m_hooks.orders;
    m_model.setSplitLockBusy(true);
    m_hooks.changed();
    co_await orders->setOrderSplitLock(m_model.order().id, false);
    if (!alive)
        co_return;
    // The amount is cleared only once the release has returned, so the banner stays up, with its
    // close button disabled, during the wait.
    m_model.setSplitPayNowAmount(std::nullopt);
    m_model.setSplitLockBusy(false);
    m_hooks.changed();
}

QCoro::Task<void> PaymentSplitPanel::moveProducts(SplitProductChoice choice)
{
    if (!m_hooks.splitProducts)
        co_return;
    const QPointer<QWidget> alive = m_context;
    SplitProductFlow *flow = m_hooks.splitProducts;
    // A copy, so the flow works on the order as it stood at the confirmation, whatever happens to
    // the model during the wait.
    const Order order = m_model.order();
    // Stands in when the hook is not set or has no name to give.
    QString cashier = QStringLiteral("Kasir");
    if (m_hooks.cashierName) {
        if (const std::optional<QString> name = m_hooks.cashierName())
            cashier = *name;
    }
    // The move borrows the busy flag of the lock, which also blocks releaseLock until the flow is
    // done.
    m_model.setSplitLockBusy(true);
    m_hooks.changed();
    const SplitProductFlow::Outcome outcome = co_await flow->run(order, choice, cashier);
    if (!alive)
        co_return;
    m_model.setSplitLockBusy(false);
    // No new bill without a failure ends quietly with a redraw; only a real failure shows the
    // message.
    if (outcome.failed || !outcome.newBill) {
        if (outcome.failed)
            QivSnackBar::show(m_context, QStringLiteral("Gagal memisahkan produk. Coba lagi."), QivDialogType::error);
        m_hooks.changed();
        co_return;
    }
    // Shown on the window rather than the page, because the next step may replace or close the
    // page.
    QivSnackBar::show(m_context->window(),
        QStringLiteral("Produk dipisah ke nota ") + outcome.newBill->orderNumber
            + QStringLiteral(", dibayar belakangan dari Order Tersimpan."),
        QivDialogType::success);
    // A reduced order means products remain to be paid here, so the page goes on with it. Without
    // one there is nothing left to show and the page closes. If the needed hook is not set, a
    // redraw is all that happens.
    if (outcome.reduced && m_hooks.replaceWith)
        m_hooks.replaceWith(*outcome.reduced);
    else if (!outcome.reduced && m_hooks.close)
        m_hooks.close();
    else
        m_hooks.changed();
}

// Uses only its arguments, which are held by value, and no member, since it is started from the
// destructor.
QCoro::Task<void> PaymentSplitPanel::releaseLockAfterLeaving(OrderProvider *orders, QString orderId)
{
    co_await orders->setOrderSplitLock(orderId, false);
}

// --- drawing ----------------------------------------------------------------------

QString PaymentSplitPanel::styleSheet()
{
    return QivTheme::css(QStringLiteral("#splitBanner { background: @tealFill; border: 1px solid @tealBright;"
                                        " border-radius: @radiusButton; }"
                                        "#splitBannerText { color: @tealDeep; }"));
}

// Without an amount it returns a widget of zero size, so the caller can place the result without a
// null check.
QWidget *PaymentSplitPanel::buildBanner()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("splitPaymentSection"));
    if (!m_model.splitPayNowAmount()) {
        section->setFixedSize(0, 0);
        return section;
    }
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(12, 8, 12, 8);
    auto *box = new QWidget(section);
    box->setObjectName(QStringLiteral("splitBanner"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(box);
    icon->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Split, PaymentWidgets::teal(), 20));
    row->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Split Nominal — bayar ")
            + CurrencyFormatter::format(*m_model.splitPayNowAmount()) + QStringLiteral(" sekarang"),
        box);
    text->setObjectName(QStringLiteral("splitBannerText"));
    text->setWordWrap(true);
    text->setFont(QivTheme::textFont(13, QFont::DemiBold));
    row->addWidget(text, 1);
    auto *close = new QToolButton(box);
    close->setObjectName(QStringLiteral("splitBannerClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::tealDeep(), 18));
    close->setIconSize(QSize(18, 18));
    // Follows the same flag that releaseLock tests, so the button is live only when a tap would
    // have an effect.
    close->setEnabled(!m_model.splitLockBusy());
    QObject::connect(close, &QToolButton::clicked, m_context, [this] { releaseLock(); });
    row->addWidget(close);
    outer->addWidget(box);
    return section;
}
