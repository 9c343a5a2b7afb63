#pragma once

#include "models/transaction.h"
#include "orders/digital_receipt.h"
#include "ui/widgets/void_auth_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class ApiSyncService;
class AuthProvider;
class ConnectivityWatcher;
class OutletInfo;
class RefundProcessing;
class RolePermissions;
class TransactionDetailDialog;
class QWidget;

// What the transaction history does with one sale: the detail view, the
// digital receipt sent by chat or mail, and the refund dialog with its
// authorisation and the refund itself. Notices go to the history page.
class SaleDetailActions
{
public:
    struct Collaborators
    {
        AuthProvider *auth = nullptr;
        OutletInfo *outlet = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        ApiSyncService *cloud = nullptr;
        // Who may authorise a refund besides their role; everyone when null.
        RolePermissions *permissions = nullptr;
        RefundProcessing *refunds = nullptr;
        // The order engine's tax name now.
        std::function<QString()> taxName;
        DigitalReceipt::Settings receipts;
        std::function<bool(const QUrl &)> canOpenUrl;
        std::function<bool(const QUrl &)> openUrl;
        // The history's reprint of a stored sale and its list reload.
        std::function<QCoro::Task<void>(Transaction)> reprint;
        std::function<QCoro::Task<void>()> reload;
        // The PIN pad; the shared one when empty.
        VoidAuthDialog::PinPrompt askPin;
    };

    SaleDetailActions(QWidget *page, Collaborators collaborators);

    QPointer<TransactionDetailDialog> showDetail(const Transaction &sale);
    void showSendOptions(const Transaction &sale);
    void sendWhatsApp(const Transaction &sale);
    void sendEmail(const Transaction &sale);
    QPointer<VoidAuthDialog> showRefundDialog(const Transaction &chosen);

    // "Refund" is offered to anyone signed in but a waiter.
    bool mayOfferRefund() const;
    // Owners, managers and admins whose role may refund (the owner always).
    bool mayAuthoriseRefund(const User &user) const;

private:
    QString taxName() const;
    void runRefund(VoidAuthorisation authorisation, Transaction sale, QList<TransactionItem> lines, double total);

    QPointer<QWidget> m_page;
    Collaborators m_with;
};
