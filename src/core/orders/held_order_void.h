#pragma once

#include "cloud/api_sync_service.h"
#include "models/order.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

class ActiveOrderStore;
class LocalDatabase;
class OrderProvider;
class StockHelper;
class SyncManagerService;
class TransactionDao;

// Voiding a held (unpaid) order as a whole, at once on an authorised
// employee's PIN or by the owner's answer to a request. The dialog that asks
// who allows it (and sends the request) lives on the screen; these are the
// steps behind it. The till's context builds one over services that live as
// long as the application, so a page closed meanwhile leaves no void half-run.
class HeldOrderVoid
{
public:
    struct Collaborators
    {
        OrderProvider *orders = nullptr;
        LocalDatabase *database = nullptr;
        ActiveOrderStore *activeOrders = nullptr;
        TransactionDao *sales = nullptr;
        StockHelper *stock = nullptr;
        ApiSyncService *cloud = nullptr;
        SyncManagerService *sync = nullptr;
    };

    explicit HeldOrderVoid(Collaborators with);

    // The sale is voided with reason and approver first; a refused write
    // (a sale no longer unpaid included) stops there and is the error, with
    // the order, its stock and its table untouched. Then the order leaves the
    // held list, the stock this till's journal took comes back, the table is
    // freed (or left to another held order on it), the cloud is told of the
    // void and a push is asked for.
    QCoro::Task<Result<void>> voidNow(Order order, QString reason, QString approvedBy);

    // After the cloud accepted a void request: marks the order's live-order
    // row as waiting, so the owner's answer reaches this till (the mirror
    // spares a till's own orders otherwise). Nothing is voided here; a till
    // without the row yet marks nothing.
    Result<void> markApprovalRequested(const QString &orderId);

private:
    Collaborators m_with;
};
