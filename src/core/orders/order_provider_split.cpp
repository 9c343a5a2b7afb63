// Split payment: the split lock, the order that stays open, and the fee
// settings of a payment method.
#include "orders/order_provider.h"
#include "utils/new_id.h"

#include "models/order_constants.h"
#include "orders/order_sale_mapping.h"
#include "services/device_id_service.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "store/active_order_store.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/sql/database.h"
#include "store/transaction_dao.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QPointer>
#include <QUuid>

// Marks an order as locked for split payment, opens the order that takes the split-off lines, and
// reads the fees of a payment method. A new split order goes to the revision journal first, then
// to the sales table, then into the held orders, and last to the cloud. Local state decides the
// outcome: the cloud's answers are discarded, while a failed journal or sale write ends the split
// without an order. The provider can be destroyed while the split waits on another task, so a
// QPointer is checked before members are used again.
QCoro::Task<void> OrderProvider::setOrderSplitLock(QString orderId, bool locked)
{
    if (m_currentOrder && m_currentOrder->id == orderId) {
        m_currentOrder = m_currentOrder->copyWith({ .splitPaymentPending = locked });
        Q_EMIT changed();
    }
    // Written before the cloud call, so the local row does not depend on whether or when the cloud
    // answers.
    if (sql::Database *db = database().database()) {
        // A missing mirror row is normal for an order the cloud has not seen yet.
        const Result<void> marked = ActiveOrderStore(*db).setSplitPaymentPending(orderId, locked);
        Q_UNUSED(marked)
    }
    const bool sent = co_await ApiSyncService::setSplitLock(orderId, locked);
    Q_UNUSED(sent)
}

QCoro::Task<std::optional<Order>> OrderProvider::createSplitOrder(QString cashierName,
    std::optional<QString> customerId, std::optional<QString> customerName, QList<OrderItem> items, QString orderType,
    bool occupyTable, std::optional<QString> tableId, std::optional<QString> tableName,
    std::optional<SplitTaxSettings> taxSettings)
{
    const SplitTaxSettings tax = taxSettings.value_or(SplitTaxSettings {});
    // The pointer turns null if the provider is destroyed during a wait; using a member after that
    // would read freed memory.
    QPointer<OrderProvider> self(this);
    const QString number = co_await generateOrderNumber();
    if (!self)
        co_return std::nullopt;

    // The lines stay on the order being paid as well (journal rows, the
    // paid sale), so the new order needs ids of its own: its journal save
    // would otherwise fail on the first line.
    QList<OrderItem> lines;
    for (const OrderItem &item : std::as_const(items))
        lines.append(item.copyWith({ .id = newId() }));

    Order split(newId(), orderType, lines, number);
    split.tableId = tableId;
    split.tableName = tableName;
    split.customerId = customerId;
    split.customerName = customerName;
    split.status = QString(OrderStatuses::Hold);
    split.cashierId = m_currentUserId;
    split.cashierName = cashierName;
    split.outletId = m_outletId;
    split.taxEnabled = tax.taxEnabled;
    split.serviceChargeEnabled = tax.serviceChargeEnabled;
    split.taxRate = tax.taxRate;
    split.serviceChargeRate = tax.serviceChargeRate;
    split.taxMode = tax.taxMode;
    split.taxName = tax.taxName;
    split.wasRecalled = false;
    split.currentBatch = 1;

    const QString failure = QStringLiteral("createSplitOrder error: ");
    // The journal comes before the sale: when it fails, neither the sales table nor the held
    // orders have seen the split.
    if (const Result<void> journalled = OrderRevisionService::instance().saveInitialOrder(split); !journalled) {
        QIV_WARN("OrderProvider") << failure + journalled.errorMessage();
        co_return std::nullopt;
    }
    const QString deviceId = co_await DeviceIdService::instance().getDeviceId();
    if (!self)
        co_return std::nullopt;
    if (const Result<void> stored = TransactionDao::instance().upsert(OrderSaleMapping::toSale(
            split, split.cashierName.value_or(QString()), deviceId, OrderSaleMapping::Form::SplitPart));
        !stored) {
        QIV_WARN("OrderProvider") << failure + stored.errorMessage();
        co_return std::nullopt;
    }
    // Listed only once journal and sale are both written, so the held order shown to the user has
    // a stored copy behind it.
    m_holdOrders.append(split);
    Q_EMIT changed();
    SyncManagerService::instance().notifyLocalChange();
    // The flag alone does nothing: without a table id there is no table to occupy.
    if (occupyTable && tableId) {
        const Result<void> occupied = m_tableStates.occupy(*tableId, split.id);
        if (!occupied) {
            QIV_WARN("OrderProvider") << failure + occupied.errorMessage();
            co_return std::nullopt;
        }
    }
    const OrderedJson live = splitActiveOrderMap(split, cashierName, deviceId);
    const bool pushed = co_await ApiSyncService::pushActiveOrder(live);
    Q_UNUSED(pushed) // without the cloud the split order still stands locally
    co_return std::optional<Order>(split);
}

QCoro::Task<QVariantMap> OrderProvider::getPaymentMethodConfig(QString paymentMethodId)
{
    // These defaults are also the whole answer when the read fails or finds no fees: zero for both
    // percentages and type cash.
    QVariantMap config { { "mdrPercentage", 0.0 }, { "mdrFeePercentage", 0.0 }, { "type", QStringLiteral("cash") } };
    const Result<std::optional<OrderSettingsStore::PaymentFees>> read = m_settingsStore.paymentFees(paymentMethodId);
    if (!read) {
        QIV_WARN("OrderProvider") << "getPaymentMethodConfig error: " + read.errorMessage();
        co_return config;
    }
    if (const std::optional<OrderSettingsStore::PaymentFees> &fees = read.value()) {
        // Each stored field replaces its default on its own: with only mdrPercentage stored as
        // 0.7, the answer is 0.7, 0.0 and cash.
        if (fees->mdrPercentage)
            config[QStringLiteral("mdrPercentage")] = *fees->mdrPercentage;
        if (fees->mdrFeePercentage)
            config[QStringLiteral("mdrFeePercentage")] = *fees->mdrFeePercentage;
        if (fees->type)
            config[QStringLiteral("type")] = *fees->type;
    }
    co_return config;
}
