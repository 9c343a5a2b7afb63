// Split payment: the split lock, the order that stays open, and the fee
// settings of a payment method.
#include "orders/split_orders.h"

#include "cloud/api_sync_service.h"
#include "cloud/live_order_map.h"
#include "config/device_id_service.h"
#include "models/order_constants.h"
#include "orders/order_numbering.h"
#include "orders/order_sale_mapping.h"
#include "store/database/local_database.h"
#include "store/outlet/order_settings_store.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/active_order_store.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/transaction.h"
#include "sync/sync_manager_service.h"
#include "utils/log.h"
#include "utils/new_id.h"

#include <QPointer>

// Collaborators holds references only, so copying it copies no service. The book, the numbering
// and each collaborator have to outlive this object.
SplitOrders::SplitOrders(OrderBook &book, OrderNumbering &numbering, Collaborators collaborators, QObject *parent)
    : QObject(parent), m_book(book), m_numbering(numbering), m_with(collaborators)
{ }

QCoro::Task<void> SplitOrders::setSplitLock(QString orderId, bool locked)
{
    // The current order and the mirror row change before the first wait, so the till knows of the
    // lock without an answer from the cloud. For an order other than the current one only the
    // mirror row and the cloud are told.
    if (m_book.currentOrder && m_book.currentOrder->id == orderId) {
        m_book.currentOrder = m_book.currentOrder->copyWith({ .splitPaymentPending = locked });
        m_book.notifyChanged();
    }
    // A missing mirror row is normal for an order the cloud has not seen yet.
    const Result<void> marked = m_with.activeOrders.setSplitPaymentPending(orderId, locked);
    Q_UNUSED(marked)
    const bool sent = co_await m_with.cloud.setSplitLock(orderId, locked);
    // A failed send is dropped and the local lock stands. No member is touched after this wait, so
    // the method needs no guard against its object being deleted meanwhile.
    Q_UNUSED(sent)
}

QCoro::Task<void> SplitOrders::liftStaleSplitLocks()
{
    // The object can be deleted while a coroutine waits. The QPointer then turns null, so it is
    // tested after the wait and before the next use of a member.
    QPointer<SplitOrders> self(this);
    const QString deviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return;
    // The ids that come back are the ones the cloud is asked to unlock. When this write fails the
    // method ends, and the cloud is not asked to unlock anything.
    const Result<QStringList> lifted = m_with.activeOrders.liftSplitLocksOf(deviceId);
    if (!lifted) {
        QIV_WARN("OrderProvider") << "split locks not lifted: " + lifted.errorMessage();
        co_return;
    }
    if (lifted.value().isEmpty())
        co_return;
    QIV_INFO("OrderProvider") << "split locks lifted at start-up: " + lifted.value().join(QStringLiteral(", "));
    // Started without co_await: the task runs up to its first wait here and continues by itself,
    // so start-up is not held up by one network answer per order.
    unlockInCloud(lifted.value()); // offline is normal here; each failure is logged
}

// The list is taken by value because the caller does not wait and its own result is gone before
// the later ids are sent.
QCoro::Task<void> SplitOrders::unlockInCloud(QStringList orderIds)
{
    QPointer<SplitOrders> self(this);
    // One order at a time, each after the answer for the one before. A failed send is logged and
    // the loop goes on to the next id.
    for (const QString &id : std::as_const(orderIds)) {
        const bool sent = co_await m_with.cloud.setSplitLock(id, false);
        if (!self)
            co_return;
        if (!sent)
            QIV_WARN("OrderProvider") << "split lock of " + id + " not lifted in the cloud";
    }
}

// The parameters are values, as references could dangle across the waits. An empty result means
// that the object was deleted meanwhile or that storing failed; a failed cloud push still returns
// the order.
QCoro::Task<std::optional<Order>> SplitOrders::createSplitOrder(QString cashierName, std::optional<QString> customerId,
    std::optional<QString> customerName, QList<OrderItem> items, QString orderType, bool occupyTable,
    std::optional<QString> tableId, std::optional<QString> tableName, std::optional<TaxSettings> taxSettings)
{
    QPointer<SplitOrders> self(this);
    const QString number = co_await m_numbering.next();
    if (!self)
        co_return std::nullopt;
    const QString deviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return std::nullopt;
    const Order split = splitOrderOf(
        number, cashierName, customerId, customerName, items, orderType, tableId, tableName, taxSettings);
    // Storing comes before publishing, so an order that could not be written never shows up among
    // the held orders or in the cloud. The number drawn for it is not handed back.
    if (const Result<void> stored = storeSplitOrder(split, deviceId, occupyTable); !stored)
        co_return std::nullopt;
    co_await publishSplitOrder(split, cashierName, deviceId);
    co_return std::optional<Order>(split);
}

Order SplitOrders::splitOrderOf(const QString &number, const QString &cashierName,
    const std::optional<QString> &customerId, const std::optional<QString> &customerName, const QList<OrderItem> &items,
    const QString &orderType, const std::optional<QString> &tableId, const std::optional<QString> &tableName,
    const std::optional<TaxSettings> &taxSettings) const
{
    // Without settings the split order carries neither tax nor service charge, and both rates are
    // zero.
    const TaxSettings tax = taxSettings.value_or(TaxSettings {});
    // The lines stay on the order being paid as well (journal rows, the
    // paid sale), so the new order needs ids of its own: its journal save
    // would otherwise fail on the first line.
    QList<OrderItem> lines;
    for (const OrderItem &item : items)
        lines.append(item.copyWith({ .id = newId() }));

    Order split(newId(), orderType, lines, number);
    split.tableId = tableId;
    split.tableName = tableName;
    split.customerId = customerId;
    split.customerName = customerName;
    split.status = QString(OrderStatuses::Hold);
    split.cashierId = m_book.currentUserId;
    split.cashierName = cashierName;
    split.outletId = m_book.outletId;
    split.taxEnabled = tax.taxEnabled;
    split.serviceChargeEnabled = tax.serviceChargeEnabled;
    split.taxRate = tax.taxRate;
    split.serviceChargeRate = tax.serviceChargeRate;
    split.taxMode = tax.taxMode;
    split.taxName = tax.taxName;
    split.wasRecalled = false;
    // A line sent in a later batch keeps its batch; starting lower would
    // journal it again at the next hold.
    split.currentBatch = 1;
    // Lines of batches 1, 3 and 2 give batch 3; an order without lines stays at 1.
    for (const OrderItem &line : std::as_const(lines))
        split.currentBatch = std::max(split.currentBatch, line.batchNumber);
    return split;
}

Result<void> SplitOrders::storeSplitOrder(const Order &split, const QString &deviceId, bool occupyTable)
{
    const QString failure = QStringLiteral("createSplitOrder error: ");
    const Result<sql::Database *> db = m_with.database.connection();
    if (!db) {
        QIV_WARN("OrderProvider") << failure + db.errorMessage();
        return db.error();
    }
    // Journal and sale are written between here and the commit. Each failure in between returns
    // before the commit, so neither is kept without the other.
    sql::Transaction unit(**db);
    if (!unit.isActive()) {
        QIV_WARN("OrderProvider") << failure + unit.errorText();
        return Result<void>::failure(unit.errorText());
    }
    if (const Result<void> journalled = m_with.journal.saveInitialOrder(split); !journalled) {
        QIV_WARN("OrderProvider") << failure + journalled.errorMessage();
        return journalled;
    }
    if (const Result<void> stored = m_with.sales.upsert(OrderSaleMapping::toSale(
            split, split.cashierName.value_or(QString()), deviceId, OrderSaleMapping::Form::SplitPart));
        !stored) {
        QIV_WARN("OrderProvider") << failure + stored.errorMessage();
        return stored;
    }
    if (const Result<void> committed = unit.commit(); !committed) {
        QIV_WARN("OrderProvider") << failure + committed.errorMessage();
        return committed;
    }
    // The claim is made after the commit, so its failure cannot take the stored order back. It
    // needs both the caller's wish and a table id.
    if (occupyTable && split.tableId) {
        if (const Result<void> occupied = m_with.tableStates.occupy(*split.tableId, split.id); !occupied)
            QIV_WARN("OrderProvider") << failure + occupied.errorMessage();
    }
    return {};
}

QCoro::Task<void> SplitOrders::publishSplitOrder(Order split, QString cashierName, QString deviceId)
{
    // Removing the id before appending keeps a single entry per order, even when the same order is
    // published twice.
    m_book.removeHeld(split.id);
    m_book.holdOrders.append(split);
    m_book.notifyChanged();
    m_with.sync.notifyLocalChange();
    // The cloud comes last: by now the held list, its listeners and the sync service know of the
    // order, whatever the push answers.
    const OrderedJson live = LiveOrderMap::ofSplit(split, cashierName, deviceId);
    const bool pushed = co_await m_with.cloud.pushActiveOrder(live);
    Q_UNUSED(pushed) // without the cloud the split order still stands locally
}

QCoro::Task<QVariantMap> SplitOrders::paymentMethodConfig(QString paymentMethodId)
{
    // The three keys are present in every answer. These values stand when the read fails or finds
    // no fees, and a stored value replaces only its own key: with just an mdrPercentage of 0.7
    // stored, the fee percentage stays 0.0 and the type "cash".
    QVariantMap config { { "mdrPercentage", 0.0 }, { "mdrFeePercentage", 0.0 }, { "type", QStringLiteral("cash") } };
    const Result<std::optional<OrderSettingsStore::PaymentFees>> read = m_with.settings.paymentFees(paymentMethodId);
    if (!read) {
        QIV_WARN("OrderProvider") << "getPaymentMethodConfig error: " + read.errorMessage();
        co_return config;
    }
    if (const std::optional<OrderSettingsStore::PaymentFees> &fees = read.value()) {
        if (fees->mdrPercentage)
            config[QStringLiteral("mdrPercentage")] = *fees->mdrPercentage;
        if (fees->mdrFeePercentage)
            config[QStringLiteral("mdrFeePercentage")] = *fees->mdrFeePercentage;
        if (fees->type)
            config[QStringLiteral("type")] = *fees->type;
    }
    co_return config;
}
