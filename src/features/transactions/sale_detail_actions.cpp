/*
 * Opens the dialogs that act on one sale on behalf of a page: its detail, the ways to send its
 * receipt and the refund. The detail dialog gets callbacks that lead to the other two, and a
 * confirmed refund ends in runRefund(), which starts runRefundProcessing() and does not wait for
 * it. The page is held weakly and tested before a dialog or message is shown, as it may be gone by
 * then. Several callbacks keep this, so the object has to outlive the dialogs it opens.
 */
#include "features/transactions/sale_detail_actions.h"

#include "features/transactions/receipt_send_sheet.h"
#include "features/transactions/refund_quantities_pane.h"
#include "features/transactions/transaction_detail_dialog.h"
#include "models/permission_names.h"
#include "orders/history_receipt.h"
#include "orders/refund_computation.h"
#include "orders/refund_processing.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <memory>

namespace {

// The arguments are taken by value because they must survive the suspension; references to the
// caller's could dangle. refunds is a plain pointer, so its object has to live until run() has
// finished.
QCoro::Task<void> runRefundProcessing(QPointer<QWidget> page, RefundProcessing *refunds,
    RefundProcessing::Request request, std::function<QCoro::Task<void>()> reload)
{
    const Result<RefundProcessing::Done> done = co_await refunds->run(std::move(request), std::move(reload));
    // The page may have closed during the wait. The refund's outcome stands either way, and just
    // the message is dropped.
    if (!page)
        co_return;
    if (done)
        QivSnackBar::show(page, RefundProcessing::successText(*done), QivDialogType::success);
    else
        QivSnackBar::show(page, RefundProcessing::failureText(done.errorMessage()), QivDialogType::error);
}

} // namespace

SaleDetailActions::SaleDetailActions(QWidget *page, Collaborators collaborators)
    : m_page(page), m_with(std::move(collaborators))
{ }

QString SaleDetailActions::taxName() const
{
    return m_with.taxName ? m_with.taxName() : QStringLiteral("Pajak");
}

bool SaleDetailActions::mayOfferRefund() const
{
    // With no provider or no current user the answer is no.
    if (!m_with.auth || !m_with.auth->currentUser())
        return false;
    return m_with.auth->currentUser()->role != UserRoles::Waiter;
}

bool SaleDetailActions::mayAuthoriseRefund(const User &user) const
{
    if (!AuthProvider::mayAuthorise(user))
        return false;
    // Without a permissions object this second test is skipped, and mayAuthorise() alone decides.
    return !m_with.permissions || m_with.permissions->can(user.role, QString(Permissions::PosCanRefund));
}

QPointer<TransactionDetailDialog> SaleDetailActions::showDetail(const Transaction &sale)
{
    if (!m_page)
        return nullptr;
    TransactionDetailDialog::Options options;
    options.taxName = taxName();
    options.mayOfferRefund = mayOfferRefund();
    options.send = [this](const Transaction &chosen) { showSendOptions(chosen); };
    options.reprint = [this](const Transaction &chosen) {
        if (m_with.reprint)
            m_with.reprint(chosen);
    };
    options.refund = [this](const Transaction &chosen) { showRefundDialog(chosen); };
    auto *dialog = new TransactionDetailDialog(m_page, sale, std::move(options));
    // open() returns at once, so the dialog is deleted through its own finished signal, and the
    // returned QPointer turns null then.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

void SaleDetailActions::showSendOptions(const Transaction &sale)
{
    if (!m_page)
        return;
    auto *sheet = new ReceiptSendSheet(m_page);
    // The sale is copied into the lambda, as the caller's reference may be gone when the user
    // taps. With the sheet as context, the connection ends with it.
    QObject::connect(sheet, &ReceiptSendSheet::whatsAppChosen, sheet, [this, sale] { sendWhatsApp(sale); });
    QObject::connect(sheet, &ReceiptSendSheet::emailChosen, sheet, [this, sale] { sendEmail(sale); });
}

void SaleDetailActions::sendWhatsApp(const Transaction &sale)
{
    const QUrl link = HistoryReceipt::chatLink(m_with.receipts, sale, taxName());
    // An unset canOpenUrl counts as unable to open, so the message below appears.
    if (m_with.canOpenUrl && m_with.canOpenUrl(link)) {
        if (m_with.openUrl)
            m_with.openUrl(link);
        return;
    }
    if (m_page)
        QivSnackBar::show(m_page, QStringLiteral("Tidak dapat membuka WhatsApp"), QivDialogType::error);
}

void SaleDetailActions::sendEmail(const Transaction &sale)
{
    const QUrl link = HistoryReceipt::mailLink(sale, taxName());
    if (m_with.canOpenUrl && m_with.canOpenUrl(link)) {
        if (m_with.openUrl)
            m_with.openUrl(link);
        return;
    }
    if (m_page)
        QivSnackBar::show(m_page, QStringLiteral("Tidak ada aplikasi email tersedia"), QivDialogType::error);
}

QPointer<VoidAuthDialog> SaleDetailActions::showRefundDialog(const Transaction &chosen)
{
    if (!m_page)
        return nullptr;
    // A part of a bill paid in parts is refunded with the whole bill.
    Transaction sale = chosen;
    // billOf() supplies the sale to refund in place of the chosen one, and everything below works
    // on sale. If it fails, the reason is shown and no dialog opens.
    if (m_with.refunds) {
        const Result<RefundProcessing::Bill> bill = m_with.refunds->billOf(chosen);
        if (!bill) {
            QivSnackBar::show(m_page, RefundProcessing::failureText(bill.errorMessage()), QivDialogType::error);
            return nullptr;
        }
        sale = bill->sale;
    }
    auto *pane = new RefundQuantitiesPane(sale);
    // Callbacks below may run when the pane is already destroyed; the QPointer then reads null and
    // they answer false or an empty list.
    const QPointer<RefundQuantitiesPane> lines(pane);

    VoidAuthDialog::Collaborators with;
    with.auth = m_with.auth;
    with.outlet = m_with.outlet;
    with.connectivity = m_with.connectivity;
    with.cloud = m_with.cloud;
    with.askPin = m_with.askPin;

    VoidAuthDialog::Params params;
    params.headerTitle = QStringLiteral("Refund Transaksi");
    params.headerSubtitle = sale.orderNumber;
    params.detail = QStringLiteral("Atur qty refund tiap item. Stok dikembalikan sesuai qty.");
    params.content = pane;
    params.reasonCaption = QStringLiteral("Alasan Refund");
    params.confirmText = QStringLiteral("Proses Refund");
    params.wrongPinLine = QStringLiteral("PIN salah, coba lagi");
    params.requestType = QStringLiteral("refund");
    params.otoritasColor = QivTheme::amberDeep();
    params.dismissible = true;
    params.offerApprovalTargets = true;
    params.reasons = VoidReason::refundReasons();
    params.orderId = sale.id;
    params.mayAuthorise = [this](const User &user) { return mayAuthoriseRefund(user); };

    VoidAuthDialog::RefundStyle refund;
    AuthProvider *auth = m_with.auth;
    // employee and pin come by value, so they last through the wait. A PIN counts when
    // verifyPinForUser() returns a user for this employee's id.
    refund.pinCheck = [auth](User employee, QString pin) -> QCoro::Task<bool> {
        if (!auth)
            co_return false;
        const std::optional<User> verified = co_await auth->verifyPinForUser(employee.id, pin);
        co_return verified.has_value();
    };
    refund.noEmployee = QStringLiteral("⚠️ Pilih karyawan otorisasi terlebih dahulu");
    refund.noReason = QStringLiteral("⚠️ Alasan refund wajib diisi");
    refund.noRequestReason = QStringLiteral("⚠️ Alasan pengajuan wajib diisi");
    refund.offline = QStringLiteral("⚠️ Perlu koneksi internet untuk mengajukan approval void. Gunakan \"Void "
                                    "Otoritas\" jika tidak ada internet.");
    refund.acceptedPrefix = QStringLiteral("✅ ");
    refund.refusedPrefix = QStringLiteral("❌ ");
    refund.canConfirm = [lines] { return lines && lines->hasRefundLines(); };
    refund.requestItems = [lines] {
        QList<CloudVoidsApi::Item> items;
        if (!lines)
            return items;
        for (const TransactionItem &line : lines->refundLines())
            items.append({ line.productId.value_or(QString()), line.productName, line.quantity });
        return items;
    };
    refund.requestIsFull
        = [lines] { return lines && RefundComputation::refundsEveryUnit(lines->lines(), lines->quantities()); };
    params.refund = std::move(refund);

    // The lines and the amount are read when the PIN matched, before the
    // dialog (and the pane with it) goes away.
    auto request = std::make_shared<std::pair<QList<TransactionItem>, double>>();
    // Takes its lines and amount from request, which the concluded handler below fills. That
    // signal has to come before this runs, or the refund would go out with no lines and a total of
    // 0. It returns true as soon as the refund is started; the outcome is reported by
    // runRefundProcessing().
    params.completion = [this, sale, request](VoidAuthorisation authorisation) -> QCoro::Task<bool> {
        runRefund(authorisation, sale, request->first, request->second);
        co_return true;
    };
    QPointer<VoidAuthDialog> dialog = VoidAuthDialog::present(m_page, std::move(with), std::move(params));
    if (dialog && lines) {
        QObject::connect(lines, &RefundQuantitiesPane::changed, dialog, [dialog] {
            if (dialog)
                dialog->refresh();
        });
        QObject::connect(dialog, &VoidAuthDialog::concluded, lines, [lines, request] {
            if (lines)
                *request = { lines->refundLines(), lines->total() };
        });
        // The pane emits nothing while it is built, so the dialog is refreshed once by hand for
        // the starting quantities.
        dialog->refresh();
    }
    return dialog;
}

void SaleDetailActions::runRefund(
    VoidAuthorisation authorisation, Transaction sale, QList<TransactionItem> lines, double total)
{
    if (!m_with.refunds)
        return;
    RefundProcessing::Request request { std::move(sale), authorisation.reason, authorisation.approver.name,
        std::move(lines), total };
    // Not awaited: a QCoro task starts at once and runs on after the returned object is dropped.
    // It gets copies of the page pointer and of reload, so it does not touch this.
    runRefundProcessing(m_page, m_with.refunds, std::move(request), m_with.reload);
}
