/*
 * Keeps the open order, the held orders, the floor tables and the tax defaults in one shared book
 * and hands most calls to helpers that work on that same book. What it does itself is start-up,
 * the settings, reloading after a sync and promotions. Start-up loads its values one step after
 * another and then starts a cloud download without waiting for it. Changes are announced through
 * changed() and counted; the count and the database's change mark together let a sync event skip a
 * reload that would find nothing new. Coroutines here can resume after the engine is gone, so they
 * check for that after every wait, and the promotion check also makes sure the same order is still
 * open.
 */
#include "orders/order_provider.h"

#include "models/order_constants.h"

#include "cloud/api_sync_service.h"
#include "cloud/live_order_map.h"
#include "cloud/transaction_sequence_service.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "p2p/local_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/transaction_dao.h"
#include "sync/sync_manager_service.h"
#include "utils/log.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Turns a required pointer into a reference for the members and helpers that store one. Q_ASSERT
// checks it in debug builds only, so passing a non-null pointer is the caller's duty.
template <typename T> T &given(T *collaborator)
{
    Q_ASSERT(collaborator);
    return *collaborator;
}

// Contains no co_await, so it runs to its end within the call and the task comes back already
// finished. A database that is not open becomes an Error carrying lastError(), which keeps it
// apart from an empty list of rules.
QCoro::Task<Result<QList<PromoRule>>> readRulesFrom(LocalDatabase *local)
{
    sql::Database *db = local->database();
    if (!db)
        co_return Result<QList<PromoRule>>(Error { local->lastError() });
    co_return PromotionEvaluator::readActive(*db);
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here. The
// book and the stores must stay declared before the helpers, which receive references to them.
// Only promoSource is moved out of `with`; the plain pointers and the flag can still be read
// afterwards, as the later initialisers and the body do.
OrderProvider::OrderProvider(Collaborators with, QObject *parent)
    : QObject(parent),
      m_database(given(with.database)),
      m_peerSync(given(with.peerSync)),
      m_tableGuard(given(with.tableGuard)),
      m_preferences(given(with.preferences)),
      m_sync(given(with.sync)),
      m_cloud(given(with.cloud)),
      m_promoSource(std::move(with.promoSource)),
      m_book([this] { Q_EMIT changed(); }),
      m_tableStates(m_database),
      m_unpaidSales(m_database),
      m_completions(m_database),
      m_journalReads(m_database),
      m_settingsStore(m_database),
      m_activeOrders(m_database),
      m_catalogue(m_database),
      m_numbering(m_book, m_preferences, given(with.deviceIds), given(with.sequences)),
      m_floor(m_book, m_tableStates),
      m_cart(m_book, given(with.journal), m_peerSync, m_catalogue, [this] { startPromoEvaluation(); }),
      m_creation(
          m_book, m_numbering, m_cloud, [this](QString cashierName) { return holdOrder(std::move(cashierName)); }),
      m_holding(m_book,
          { m_database, m_tableGuard, m_tableStates, m_unpaidSales, m_completions, m_journalReads, given(with.sales),
              given(with.journal), given(with.stock), given(with.printers), given(with.deviceIds), m_sync, m_cloud,
              m_peerSync }),
      m_tableOps(m_book, m_numbering,
          { m_database, m_tableGuard, m_tableStates, m_unpaidSales, m_completions, m_journalReads, given(with.sales),
              given(with.journal), given(with.deviceIds), m_sync, m_cloud }),
      m_splits(m_book, m_numbering,
          { m_database, m_tableStates, m_settingsStore, m_activeOrders, given(with.sales), given(with.journal),
              given(with.deviceIds), m_sync, m_cloud })
{
    // Tested on the member, because `with.promoSource` has been moved from by now. An empty
    // std::function would throw when evaluatePromos() calls it, so the database read fills the
    // gap.
    if (!m_promoSource)
        m_promoSource = [this] { return readPromos(); };
    // The handle is kept so that dispose() can cut exactly this connection and leave the object's
    // others alone.
    m_syncSubscription = connect(&m_sync, &SyncManagerService::onSyncComplete, this, &OrderProvider::onSyncEvent);
    // Every change of the engine's state is announced; the count tells a
    // sync-event reload whether anything moved since the last one.
    connect(this, &OrderProvider::changed, this, [this] { ++m_engineChanges; });
    // Stays the last step: a QCoro task starts running at the call, so init() needs every member
    // and the counting connection in place. A changed() emitted before the constructor returns can
    // reach no outside listener, since none can have connected yet.
    if (with.startImmediately)
        init(); // runs on behind the constructor; readers see the initial values until then
}

// Qt drops the connections of a destroyed receiver, so the sync subscription ends here even when
// dispose() was never called.
OrderProvider::~OrderProvider() = default;

QCoro::Task<Result<QList<PromoRule>>> OrderProvider::readPromos()
{
    return readRulesFrom(&m_database);
}

// --- start-up ---------------------------------------------------------------

QCoro::Task<void> OrderProvider::init()
{
    // The engine may be deleted while a step is suspended. The QPointer lives in the coroutine
    // frame, not in the object, so it can still be read then and turns null. Without the check
    // after each co_await the next line would touch freed members.
    QPointer<OrderProvider> self(this);
    co_await loadOrderCounter();
    if (!self)
        co_return;
    co_await loadCurrentUser();
    if (!self)
        co_return;
    co_await loadTablesFromDb();
    if (!self)
        co_return;
    co_await loadSettingsFromDb();
    if (!self)
        co_return;
    co_await loadHoldOrdersFromDb();
    if (!self)
        co_return;
    co_await m_splits.liftStaleSplitLocks();
    if (!self)
        co_return;
    // Not awaited: init() finishes without the download, and whoever awaits it gets the locally
    // loaded state. The fetch reloads tables and held orders itself once the data has arrived.
    fetchTablesFromServer(); // offline is normal here; it logs its own failure
}

int OrderProvider::deviceNumberFor(const QString &deviceId)
{
    return OrderNumbering::deviceNumberFor(deviceId);
}

// Hands on the helper's own task instead of being a coroutine itself, as most forwarding methods
// below do. Awaiting it waits for the helper directly.
QCoro::Task<void> OrderProvider::loadOrderCounter()
{
    return m_numbering.load();
}

QCoro::Task<void> OrderProvider::loadCurrentUser()
{
    m_book.currentUserId = m_preferences.getString(QStringLiteral("user_id"), QString());
    // Read without a default, so a missing cashier number stays nullopt and can be told from an
    // empty one. The other two values fall back to an empty string.
    m_book.cashierNumber = m_preferences.getString(QStringLiteral("cashier_number"));
    m_book.outletId = m_preferences.getString(QStringLiteral("outlet_id"), QString());
    QIV_DEBUG("OrderProvider") << "CurrentUserId: " << m_book.currentUserId
                               << ", CashierNumber: " << m_book.cashierNumber.value_or(QStringLiteral("null"))
                               << ", OutletId: " << m_book.outletId;
    co_return;
}

// A task only in form: the read is done before the call returns, and co_await on it does not wait
// for anything.
QCoro::Task<void> OrderProvider::loadSettingsFromDb()
{
    readSettingsRow();
    co_return;
}

// Copies the stored tax row into the book as defaults. A failed read or a missing row leaves the
// earlier values as they are and emits nothing. The open order is not touched, so one already
// started keeps its own tax settings.
void OrderProvider::readSettingsRow()
{
    const Result<std::optional<OrderSettingsStore::TaxDefaults>> read = m_settingsStore.taxDefaults();
    if (!read) {
        QIV_WARN("OrderProvider") << "loadSettingsFromDb error: " << read.errorMessage();
        return;
    }
    if (!read.value())
        return;
    const OrderSettingsStore::TaxDefaults &row = *read.value();
    const double taxPercent = row.taxPercentage;
    const double servicePercent = row.serviceCharge;
    // The cast drops any fraction, so 100.9 becomes 100.
    m_book.roundingCash = static_cast<qint64>(row.roundingCash);
    m_book.roundingNoncash = static_cast<qint64>(row.roundingNoncash);
    // There is no separate on/off value in the row: a percentage above zero means enabled. The
    // rates are kept as fractions, so a stored 10 gives enabled and 0.1, and a stored 0 gives
    // disabled and 0.
    m_book.taxEnabled = taxPercent > 0;
    m_book.serviceChargeEnabled = servicePercent > 0;
    m_book.taxRate = taxPercent / 100;
    m_book.serviceChargeRate = servicePercent / 100;
    // An empty name or mode does not overwrite the one in use.
    if (!row.taxName.isEmpty())
        m_book.taxName = row.taxName;
    if (!row.taxMode.isEmpty())
        m_book.taxMode = row.taxMode;
    // The list is rebuilt from nothing, so a type removed from the row disappears here too. Blank
    // parts are dropped and spaces trimmed: "a, b,,c" gives a, b and c, and an empty column gives
    // an empty list.
    m_book.taxOrderTypes.clear();
    for (const QString &part : row.taxOrderTypes.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            m_book.taxOrderTypes.append(part.trimmed());
    }
    // Emitted after every successful read of a row, even when no value differs, so each such read
    // also raises m_engineChanges. reloadAfterSync() takes its closing mark after the reads for
    // that reason.
    Q_EMIT changed();
    QIV_DEBUG("OrderProvider") << "Settings: Tax=" << taxPercent << "% (" << m_book.taxMode << ", " << m_book.taxName
                               << ", types=" << m_book.taxOrderTypes.join(QLatin1Char(','))
                               << "), Service=" << servicePercent << "%";
}

bool OrderProvider::taxAppliesTo(const QString &orderType) const
{
    return m_book.taxAppliesTo(orderType);
}

// Changes the default for later orders and the open order together, so that the two agree; held
// orders keep what they have. The default lasts until readSettingsRow() next finds a row and
// derives it from the percentage again.
void OrderProvider::setTaxEnabled(bool enabled)
{
    m_book.taxEnabled = enabled;
    if (m_book.currentOrder)
        m_book.currentOrder = m_book.currentOrder->copyWith({ .taxEnabled = enabled });
    Q_EMIT changed();
}

void OrderProvider::setServiceChargeEnabled(bool enabled)
{
    m_book.serviceChargeEnabled = enabled;
    if (m_book.currentOrder)
        m_book.currentOrder = m_book.currentOrder->copyWith({ .serviceChargeEnabled = enabled });
    Q_EMIT changed();
}

// Empties the state in memory that belongs to one outlet; the tax defaults stay until the settings
// are read again. A promotion read still under way finds no open order when it returns and drops
// its result.
void OrderProvider::clearAllForOutletSwitch()
{
    setCurrentOrder(std::nullopt);
    m_book.clearDeliveryPrices();
    m_book.holdOrders.clear();
    m_book.tables.clear();
    Q_EMIT changed();
}

// While at least one table is held, onSyncEvent() does nothing, so a reload cannot overwrite the
// tables and orders a running operation is changing. Each guardTable() needs its unguardTable(),
// on failure paths as well, or sync reloads stay off.
void OrderProvider::guardTable(const QString &tableId)
{
    m_tableGuard.hold(tableId);
}

void OrderProvider::unguardTable(const QString &tableId)
{
    m_tableGuard.releaseIfHeld(tableId);
}

const QSet<QString> &OrderProvider::guardedTables() const
{
    return m_tableGuard.heldTables();
}

void OrderProvider::onSyncEvent()
{
    // The event is dropped, not queued, and unguardTable() starts no reload. Because m_lastReload
    // is left alone, the next event still compares against the last real reload and notices what
    // changed in between.
    if (!guardedTables().isEmpty())
        return;
    reloadAfterSync();
}

// Pairs the file's state with the engine's own change count. Without an open database or a change
// mark the answer is nullopt, meaning "cannot tell", and the caller then reloads.
std::optional<OrderProvider::ReloadMark> OrderProvider::currentReloadMark() const
{
    sql::Database *db = m_database.database();
    const auto file = db ? db->changeMark() : std::nullopt;
    if (!file)
        return std::nullopt;
    return ReloadMark { *file, m_engineChanges };
}

QCoro::Task<void> OrderProvider::reloadAfterSync()
{
    // The push cycle announces an event every few seconds, mostly with
    // nothing new. When neither the file nor this engine's state changed
    // since the last reload, reading again would rebuild the same state.
    const std::optional<ReloadMark> before = currentReloadMark();
    // The test of `before` on its own matters: two empty optionals compare equal, so without it an
    // unknown state and a missing last mark would look like "nothing changed" and the reload would
    // be skipped.
    if (before && before == m_lastReload)
        co_return;
    // Cleared before the first read, so a second event that arrives while this one is suspended
    // finds no mark to match and reloads too.
    m_lastReload.reset();
    QPointer<OrderProvider> self(this);
    co_await loadSettingsFromDb();
    if (!self)
        co_return;
    co_await loadTablesFromDb();
    if (!self)
        co_return;
    co_await loadHoldOrdersFromDb();
    if (!self)
        co_return;
    // The reads' own announcements belong to this reload. A change of the
    // file while they ran leaves no mark, so the next event reads again.
    const std::optional<ReloadMark> after = currentReloadMark();
    // Only the file marks are compared, since the reads raise the engine count themselves. Say the
    // count is 10 before and 12 after, with the file unchanged: the mark keeps 12. The next event
    // skips if it still finds 12, and reloads if an edit has made it 13.
    if (before && after && after->file == before->file)
        m_lastReload = after;
}

// Stops new sync events from arriving; a reload already suspended still runs on to its end.
// Resetting the handle makes a second call do nothing.
void OrderProvider::dispose()
{
    if (m_syncSubscription)
        disconnect(m_syncSubscription);
    m_syncSubscription = {};
}

// --- floor tables -----------------------------------------------------------

QCoro::Task<void> OrderProvider::loadTablesFromDb()
{
    return m_floor.load();
}

QCoro::Task<void> OrderProvider::fetchTablesFromServer()
{
    QPointer<OrderProvider> self(this);
    // Answers false when nothing was downloaded. The method then returns before the reloads, so
    // the tables and held orders in memory stay as they were.
    const bool downloaded = co_await m_cloud.syncOutletSettings();
    if (!self)
        co_return;
    if (!downloaded) {
        QIV_DEBUG("OrderProvider") << "Background fetch tables error (offline?): outlet settings not downloaded";
        co_return;
    }
    co_await loadTablesFromDb();
    if (!self)
        co_return;
    co_await loadHoldOrdersFromDb();
    if (!self)
        co_return;
    QIV_DEBUG("OrderProvider") << "Meja & settings berhasil di-refresh dari server";
}

// Leaves the announcement to the caller, so several tables can be changed under one changed().
void OrderProvider::updateTableStatus(const QString &tableId, const QString &status,
    const std::optional<QString> &activeOrderId, std::optional<int> guestCount,
    const std::optional<QDateTime> &occupiedSince)
{
    m_book.updateTableStatus(tableId, status, activeOrderId, guestCount, occupiedSince);
}

// Passes only the status, leaving the other arguments at the book's defaults, and announces the
// change itself, unlike updateTableStatus().
void OrderProvider::updateTableStatusDirectly(const QString &tableId)
{
    m_book.updateTableStatus(tableId, TableStatus::Available);
    Q_EMIT changed();
}

int OrderProvider::availableTableCount() const
{
    return m_floor.availableCount();
}

int OrderProvider::occupiedTableCount() const
{
    return m_floor.occupiedCount();
}

int OrderProvider::reservedTableCount() const
{
    return m_floor.reservedCount();
}

QString OrderProvider::appendNote(const std::optional<QString> &text, const QString &note)
{
    return FloorTables::appendNote(text, note);
}

int OrderProvider::compareTableNames(const QString &a, const QString &b)
{
    return FloorTables::compareTableNames(a, b);
}

// --- table operations -------------------------------------------------------

QCoro::Task<bool> OrderProvider::moveTable(QString fromTableId, QString toTableId)
{
    // Arguments of the asynchronous operations are taken by value and moved along. The task can
    // outlive the caller's strings, and a reference would dangle after the first suspension.
    return m_tableOps.moveTable(std::move(fromTableId), std::move(toTableId));
}

QCoro::Task<void> OrderProvider::mergeTables(QString sourceTableId, QString targetTableId)
{
    return m_tableOps.mergeTables(std::move(sourceTableId), std::move(targetTableId));
}

QCoro::Task<Order> OrderProvider::joinTableOrder(
    QString cashierName, QString parentOrderId, QString tableId, QString tableName)
{
    return m_tableOps.joinTableOrder(
        std::move(cashierName), std::move(parentOrderId), std::move(tableId), std::move(tableName));
}

QCoro::Task<bool> OrderProvider::splitTable(
    QString cashierName, QString sourceTableId, SplitRequest items, QString targetTableId, QString targetTableName)
{
    return m_tableOps.splitTable(std::move(cashierName), std::move(sourceTableId), std::move(items),
        std::move(targetTableId), std::move(targetTableName));
}

QCoro::Task<void> OrderProvider::clearTableWithPersist(QString tableId, QString byName)
{
    return m_tableOps.clearTableWithPersist(std::move(tableId), std::move(byName));
}

QCoro::Task<int> OrderProvider::convertTableToFreeTable(QString tableId, std::optional<QString> label)
{
    return m_tableOps.convertTableToFreeTable(std::move(tableId), std::move(label));
}

// --- cart editing -----------------------------------------------------------

void OrderProvider::addItem(const Product &product, ItemPrice price)
{
    // The editor changes the shared book directly. It was given startPromoEvaluation() as a
    // callback, which is how a cart change leads to a new look at the promotions.
    m_cart.addItem(product, price);
}

void OrderProvider::addItemWithModifiers(const Product &product, const QList<SelectedModifier> &modifiers,
    const std::optional<QString> &notes, double quantity, const std::optional<QString> &replaceItemId, ItemPrice price)
{
    m_cart.addItemWithModifiers(product, modifiers, notes, quantity, replaceItemId, price);
}

void OrderProvider::removeItem(const QString &itemId, bool isSplitPayment, bool cancelAlreadyRecorded)
{
    m_cart.removeItem(itemId, isSplitPayment, cancelAlreadyRecorded);
}

void OrderProvider::updateItemQuantity(
    const QString &itemId, double quantity, bool isSplitPayment, bool cancelAlreadyRecorded)
{
    m_cart.updateItemQuantity(itemId, quantity, isSplitPayment, cancelAlreadyRecorded);
}

void OrderProvider::updateItemNotes(const QString &itemId, const std::optional<QString> &notes)
{
    m_cart.updateItemNotes(itemId, notes);
}

void OrderProvider::replaceVoidedLine(const QString &itemId, const QList<SelectedModifier> &modifiers,
    const std::optional<QString> &notes, double quantity)
{
    m_cart.replaceVoidedLine(itemId, modifiers, notes, quantity);
}

void OrderProvider::markFreeClaim(const QStringList &itemIds, int maxUnits)
{
    m_cart.markFreeClaim(itemIds, maxUnits);
}

void OrderProvider::setItemCommission(const QString &itemId, std::optional<qint64> commissionGroupId,
    const std::optional<QString> &commissionGroupName, std::optional<qint64> employeeId,
    const std::optional<QString> &employeeName, std::optional<double> commissionAmount,
    std::optional<double> commissionValue, const std::optional<QString> &commissionValueType)
{
    m_cart.setItemCommission(itemId, commissionGroupId, commissionGroupName, employeeId, employeeName, commissionAmount,
        commissionValue, commissionValueType);
}

void OrderProvider::setItemPackageInfo(const QString &itemId, std::optional<double> packageDiscountShare,
    const std::optional<QString> &packageInstanceId, const std::optional<QString> &packageLabel)
{
    m_cart.setItemPackageInfo(itemId, packageDiscountShare, packageInstanceId, packageLabel);
}

void OrderProvider::setCustomer(const std::optional<QString> &customerId, const std::optional<QString> &customerName)
{
    m_cart.setCustomer(customerId, customerName);
}

void OrderProvider::setDeliveryPriceOverrides(const std::optional<QHash<QString, double>> &overrides)
{
    m_cart.setDeliveryPriceOverrides(overrides);
}

void OrderProvider::setFreeProductRedemptionPoints(int points)
{
    m_cart.setFreeProductRedemptionPoints(points);
}

void OrderProvider::setPaymentRedeemRule(const std::optional<QString> &ruleId)
{
    m_cart.setPaymentRedeemRule(ruleId);
}

void OrderProvider::markCurrentOrderVoidApprovalPending()
{
    m_cart.markCurrentOrderVoidApprovalPending();
}

// --- order creation and numbering ---------------------------------------------

QCoro::Task<void> OrderProvider::createOrder(QString orderType, std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<QString> tableId, std::optional<QString> tableName)
{
    return m_creation.createOrder(
        std::move(orderType), std::move(customerId), std::move(customerName), std::move(tableId), std::move(tableName));
}

QCoro::Task<QVariantMap> OrderProvider::createOrderWithLock(QString orderType, std::optional<QString> tableId,
    std::optional<QString> tableName, QString cashierName, std::optional<QString> customerId,
    std::optional<QString> customerName, std::optional<int> guestCount)
{
    return m_creation.createOrderWithLock(std::move(orderType), std::move(tableId), std::move(tableName),
        std::move(cashierName), std::move(customerId), std::move(customerName), guestCount);
}

QString OrderProvider::generateLocalOrderNumber() const
{
    return m_numbering.localNumber();
}

QCoro::Task<QString> OrderProvider::generateOrderNumber()
{
    return m_numbering.next();
}

// --- holding, recalling, completing -----------------------------------------

QString OrderProvider::numberOrderNow(const QString &orderId)
{
    return m_numbering.numberNow(orderId);
}

// Order creation also holds through this method, by the callback passed in the constructor, so the
// numbering step below covers that path too.
QCoro::Task<bool> OrderProvider::holdOrder(QString cashierName)
{
    // An order still waiting for its number gets one now, before the holding helper stores it. An
    // order without lines is passed over, so it takes no number.
    if (m_book.currentOrder && !m_book.currentOrder->items.isEmpty() && m_book.currentOrder->orderNumber.isEmpty())
        m_numbering.numberNow(m_book.currentOrder->id);
    return m_holding.holdOrder(std::move(cashierName));
}

// In init(), reloadAfterSync() and fetchTablesFromServer() alike this follows loadTablesFromDb(),
// so the table load has finished before the held orders are read.
QCoro::Task<void> OrderProvider::loadHoldOrdersFromDb()
{
    return m_holding.loadHoldOrdersFromDb();
}

void OrderProvider::recallOrderDirect(const Order &order)
{
    m_holding.recallOrderDirect(order);
}

QCoro::Task<void> OrderProvider::discardRecalledOrder(Order order)
{
    return m_holding.discardRecalledOrder(std::move(order));
}

void OrderProvider::voidHoldOrder(const QString &orderId)
{
    m_holding.voidHoldOrder(orderId);
}

void OrderProvider::restoreSentStock(const QString &orderId, const QList<OrderItem> &lines, const QString &failure)
{
    m_holding.restoreSentStock(orderId, lines, failure);
}

QCoro::Task<void> OrderProvider::freeTableAfterVoid(QString tableId, QString voidedOrderId)
{
    return m_holding.freeTableAfterVoid(std::move(tableId), std::move(voidedOrderId));
}

void OrderProvider::clearCurrentOrder()
{
    m_holding.clearCurrentOrder();
}

void OrderProvider::completeOrder()
{
    m_holding.completeOrder();
}

void OrderProvider::completeOrder(const QString &orderId)
{
    m_holding.completeOrder(orderId);
}

QCoro::Task<void> OrderProvider::confirmOrderCompletion(QString orderId)
{
    return m_holding.confirmOrderCompletion(std::move(orderId));
}

OrderedJson OrderProvider::activeOrderMap(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return LiveOrderMap::of(order, cashierName, deviceId);
}

OrderedJson OrderProvider::splitActiveOrderMap(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return LiveOrderMap::ofSplit(order, cashierName, deviceId);
}

// --- split payment ------------------------------------------------------------

QCoro::Task<void> OrderProvider::setOrderSplitLock(QString orderId, bool locked)
{
    return m_splits.setSplitLock(std::move(orderId), locked);
}

QCoro::Task<std::optional<Order>> OrderProvider::createSplitOrder(QString cashierName,
    std::optional<QString> customerId, std::optional<QString> customerName, QList<OrderItem> items, QString orderType,
    bool occupyTable, std::optional<QString> tableId, std::optional<QString> tableName,
    std::optional<SplitTaxSettings> tax)
{
    return m_splits.createSplitOrder(std::move(cashierName), std::move(customerId), std::move(customerName),
        std::move(items), std::move(orderType), occupyTable, std::move(tableId), std::move(tableName), std::move(tax));
}

// Plain and synchronous, so references are enough here, while the coroutine createSplitOrder() has
// to own copies. It is const and returns the order without storing it; that is left to
// storeSplitOrder().
Order OrderProvider::splitOrderOf(const QString &number, const QString &cashierName,
    const std::optional<QString> &customerId, const std::optional<QString> &customerName, const QList<OrderItem> &items,
    const QString &orderType, const std::optional<QString> &tableId, const std::optional<QString> &tableName,
    const std::optional<SplitTaxSettings> &tax) const
{
    return m_splits.splitOrderOf(
        number, cashierName, customerId, customerName, items, orderType, tableId, tableName, tax);
}

// Not a coroutine on purpose of its use: a payment can call it inside its own open transaction
// without a suspension letting other work in between. The Result tells the caller whether the
// order was stored.
Result<void> OrderProvider::storeSplitOrder(const Order &split, const QString &deviceId, bool occupyTable)
{
    return m_splits.storeSplitOrder(split, deviceId, occupyTable);
}

QCoro::Task<void> OrderProvider::publishSplitOrder(Order split, QString cashierName, QString deviceId)
{
    return m_splits.publishSplitOrder(std::move(split), std::move(cashierName), std::move(deviceId));
}

QCoro::Task<QVariantMap> OrderProvider::getPaymentMethodConfig(QString paymentMethodId)
{
    return m_splits.paymentMethodConfig(std::move(paymentMethodId));
}

// --- promotions -------------------------------------------------------------

void OrderProvider::applyPromo(const QString &promoId, const QString &name, const QString &type, double value)
{
    // With no open order the call is ignored and nothing is announced.
    if (!m_book.currentOrder)
        return;
    // Only the exact text "percent" is a percentage; every other type is treated as an amount.
    const bool percent = type == QLatin1String("percent");
    // Whatever a promotion row says, it never makes the bill dearer.
    const double worth = std::isfinite(value) ? std::max(value, 0.0) : 0.0;
    // Both discount fields are written each time, one of them as zero, so a change of type leaves
    // no remainder of the old discount. Type "percent" with 10 gives 10 and 0, another type with
    // 5000 gives 0 and 5000, and -5 or NaN gives 0 and 0.
    m_book.currentOrder = m_book.currentOrder->copyWith({ .discountPercent = percent ? worth : 0.0,
        .discountAmount = percent ? 0.0 : worth,
        .promoId = std::optional<QString>(promoId),
        .promoName = std::optional<QString>(name) });
    Q_EMIT changed();
}

// Needs an open order, which both callers check first, and does not emit, so they announce the
// change themselves.
void OrderProvider::clearPromoOnOpenOrder()
{
    // Id and name are passed as explicit empty optionals to clear them; a field left out of the
    // list would keep its old value.
    m_book.currentOrder = m_book.currentOrder->copyWith({ .discountPercent = 0.0,
        .discountAmount = 0.0,
        .promoId = std::optional<QString> {},
        .promoName = std::optional<QString> {} });
}

void OrderProvider::removePromo()
{
    if (!m_book.currentOrder)
        return;
    clearPromoOnOpenOrder();
    Q_EMIT changed();
    // Runs after the promotion is cleared, so the evaluation sees an order without one and may
    // pick an automatic promotion for it straight away.
    startPromoEvaluation();
}

// The returned task is dropped and the evaluation carries on by itself. Two quick cart changes can
// therefore have two evaluations under way at once.
void OrderProvider::startPromoEvaluation()
{
    evaluatePromos(); // the cart change is already visible; the promotion follows
}

QCoro::Task<void> OrderProvider::evaluatePromos()
{
    if (!m_book.currentOrder)
        co_return;
    // A full copy, because the book's order may be replaced during the wait. The generation is
    // kept beside the id to recognise that the open order has changed.
    const Order snapshot = *m_book.currentOrder;
    const quint64 generation = m_book.orderGeneration;
    QPointer<OrderProvider> self(this);

    // The only suspension in this method, so the engine and the order are checked once, right
    // behind it.
    const Result<QList<PromoRule>> read = co_await m_promoSource();
    if (!self)
        co_return;
    if (!read) {
        QIV_WARN("OrderProvider") << "evaluatePromos error: " << read.errorMessage();
        co_return;
    }
    // The open order was replaced while the rows were read: this result
    // belongs to another order and must not touch the new one.
    if (!m_book.currentOrder || m_book.orderGeneration != generation || m_book.currentOrder->id != snapshot.id) {
        QIV_DEBUG("OrderProvider") << "evaluatePromos: order changed, result dropped";
        co_return;
    }
    const QList<PromoRule> &rules = read.value();

    // A promotion already on the order is checked again first. It is removed when its rule is no
    // longer in the active list or the order no longer qualifies; otherwise its value is worked
    // out afresh for the present lines.
    if (snapshot.promoId) {
        // Points into `read`, which lives until the method ends, so the pointer stays valid
        // throughout.
        const PromoRule *applied = nullptr;
        for (const PromoRule &rule : rules) {
            if (rule.id == *snapshot.promoId) {
                applied = &rule;
                break;
            }
        }
        if (!applied || !PromotionEvaluator::isEligible(*applied, snapshot)) {
            clearPromoOnOpenOrder();
            Q_EMIT changed();
        } else {
            const PromoApplication now = PromotionEvaluator::applicationOf(*applied, snapshot);
            const bool percent = now.type == QLatin1String("percent");
            // Compares with the field of the type the rule has now. If the order carries 10
            // percent and the rule has become an amount of 5000, the amount field holds 0, differs
            // from 5000, and the promotion is applied anew.
            const double current = percent ? snapshot.discountPercent : snapshot.discountAmount;
            // An unchanged value is not applied again, which avoids a changed() without a change
            // and the needless reload its count would cause. applyPromo() starts no evaluation, so
            // this cannot loop.
            if (now.value != current)
                applyPromo(now.id, now.name, now.type, now.value);
        }
    }

    // Looks at the book and not at the snapshot, because the step above may just have removed the
    // promotion; a replacement can then be chosen in the same pass. A promotion still in place is
    // never displaced by an automatic one, and an empty cart gets none.
    if (!m_book.currentOrder->promoId && !m_book.currentOrder->items.isEmpty()) {
        if (const std::optional<PromoApplication> choice
            = PromotionEvaluator::chooseAutomatic(rules, *m_book.currentOrder)) {
            applyPromo(choice->id, choice->name, choice->type, choice->value);
        }
    }
}
