#pragma once

#include "cloud/table_guard.h"
#include "models/order.h"
#include "models/restaurant_table.h"
#include "models/selected_modifier.h"
#include "models/transaction.h"
#include "orders/cart_editor.h"
#include "orders/floor_tables.h"
#include "orders/order_book.h"
#include "orders/order_creation.h"
#include "orders/order_holding.h"
#include "orders/order_numbering.h"
#include "orders/promotion_evaluator.h"
#include "orders/split_orders.h"
#include "orders/table_operations.h"
#include "store/catalogue/catalogue_store.h"
#include "store/outlet/order_settings_store.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/active_order_store.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/pending_completion_store.h"
#include "store/sales/unpaid_sale_store.h"
#include "store/sql/database.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class ApiSyncService;
class DeviceIdService;
class LocalDatabase;
class LocalSyncService;
class MultiPrinterManager;
class OrderRevisionService;
class Preferences;
class StockHelper;
class SyncManagerService;
class TransactionDao;
class TransactionSequenceService;

// The order engine: the open order of the cart, the held orders and the
// floor tables, with the outlet's tax defaults for new orders. Every change
// replaces the open order by a changed copy and then emits changed().
// Everything runs on the UI thread; cloud and journal work is started behind
// the change, never in front of it.
class OrderProvider : public QObject
{
    Q_OBJECT

public:
    // Active promotions, highest value first. The database read by default;
    // tests and benchmarks hand in their own.
    using PromoSource = std::function<QCoro::Task<Result<QList<PromoRule>>>()>;

    struct Collaborators
    {
        // All required.
        LocalDatabase *database = nullptr;
        LocalSyncService *peerSync = nullptr;
        TableGuard *tableGuard = nullptr;
        Preferences *preferences = nullptr;
        DeviceIdService *deviceIds = nullptr;
        TransactionSequenceService *sequences = nullptr;
        TransactionDao *sales = nullptr;
        OrderRevisionService *journal = nullptr;
        StockHelper *stock = nullptr;
        MultiPrinterManager *printers = nullptr;
        SyncManagerService *sync = nullptr;
        ApiSyncService *cloud = nullptr;
        PromoSource promoSource;
        bool startImmediately = true; // false: the caller awaits init() itself
    };

    explicit OrderProvider(Collaborators collaborators, QObject *parent = nullptr);
    ~OrderProvider() override;

    // --- state ----------------------------------------------------------------
    const std::optional<Order> &currentOrder() const { return m_book.currentOrder; }
    const QList<Order> &holdOrders() const { return m_book.holdOrders; }
    const QList<RestaurantTable> &tables() const { return m_book.tables; }
    qint64 orderCounter() const { return m_numbering.counter(); }
    QString shortDeviceId() const { return m_numbering.shortDeviceId(); }
    int deviceNumber() const { return m_numbering.deviceNumber(); }
    QString currentUserId() const { return m_book.currentUserId; }
    std::optional<QString> cashierNumber() const { return m_book.cashierNumber; }
    QString outletId() const { return m_book.outletId; }
    const std::optional<QHash<QString, double>> &deliveryPriceOverrides() const
    {
        return m_book.deliveryPriceOverrides;
    }

    bool taxEnabled() const { return m_book.taxEnabled; }
    bool serviceChargeEnabled() const { return m_book.serviceChargeEnabled; }
    double taxRate() const { return m_book.taxRate; }
    double serviceChargeRate() const { return m_book.serviceChargeRate; }
    qint64 roundingCash() const { return m_book.roundingCash; }
    qint64 roundingNoncash() const { return m_book.roundingNoncash; }
    QString taxName() const { return m_book.taxName; }
    QString taxMode() const { return m_book.taxMode; }
    QStringList taxOrderTypes() const { return m_book.taxOrderTypes; }

    // --- start-up and settings ---------------------------------------------
    // Counter and device number, the user values, then the outlet settings;
    // each step logs its own failure and the next one still runs.
    QCoro::Task<void> init();
    QCoro::Task<void> loadOrderCounter();
    QCoro::Task<void> loadCurrentUser();
    QCoro::Task<void> loadSettingsFromDb();
    // 1 to 98, from a 31-multiplier hash of the device id's UTF-16 units.
    static int deviceNumberFor(const QString &deviceId);

    bool taxAppliesTo(const QString &orderType) const;
    void setTaxEnabled(bool enabled);
    void setServiceChargeEnabled(bool enabled);
    void clearAllForOutletSwitch();

    // Tables under a running local table operation hold off sync reloads
    // (see TableGuard).
    void guardTable(const QString &tableId);
    void unguardTable(const QString &tableId);
    const QSet<QString> &guardedTables() const;

    // --- floor tables (FloorTables) ---------------------------------------------
    // Reloads `tables` from restaurant_tables merged with table_states; the
    // most recently started load wins.
    QCoro::Task<void> loadTablesFromDb();
    // Outlet settings (and with them the tables) from the cloud, then the
    // tables and the held orders again. Started without waiting at start-up.
    QCoro::Task<void> fetchTablesFromServer();
    // One table in memory; does not notify (the caller does). Marking a table
    // occupied keeps the time it was first occupied.
    void updateTableStatus(const QString &tableId, const QString &status,
        const std::optional<QString> &activeOrderId = {}, std::optional<int> guestCount = {},
        const std::optional<QDateTime> &occupiedSince = {});
    // Marks the table available and notifies (after a void of a held order).
    void updateTableStatusDirectly(const QString &tableId);
    int availableTableCount() const;
    int occupiedTableCount() const;
    int reservedTableCount() const;
    // The note alone when text is blank, else text + " " + note.
    static QString appendNote(const std::optional<QString> &text, const QString &note);
    // Digit runs compare as numbers, other runs case-insensitively.
    static int compareTableNames(const QString &a, const QString &b);

    // --- table operations (TableOperations) ------------------------------------
    // Everything on one table to a free one, locally and in the cloud's
    // claims; undone when the cloud refuses. True when the move stands.
    QCoro::Task<bool> moveTable(QString fromTableId, QString toTableId);
    // Joins the source table's order into the target's, or re-points the
    // source's orders when one side has none. Applied locally, never undone.
    QCoro::Task<void> mergeTables(QString sourceTableId, QString targetTableId);
    // A new empty held sub-order on a table another till already runs.
    QCoro::Task<Order> joinTableOrder(QString cashierName, QString parentOrderId, QString tableId, QString tableName);
    // Pairs of (line id, quantity to move), in the order chosen.
    using SplitRequest = TableOperations::SplitRequest;
    // Moves quantities of the source table's first held order to a new held
    // order on the target, which is claimed first. True when the new order exists.
    QCoro::Task<bool> splitTable(
        QString cashierName, QString sourceTableId, SplitRequest items, QString targetTableId, QString targetTableName);
    // Drops the table's held orders and voids their unpaid sales.
    QCoro::Task<void> clearTableWithPersist(QString tableId, QString byName);
    // Frees the table; its orders live on as free-table orders. Answers how many.
    QCoro::Task<int> convertTableToFreeTable(QString tableId, std::optional<QString> label);

    // --- cart editing -----------------------------------------------------------
    // AlreadySet: the product's price is final, no delivery price replaces it.
    using ItemPrice = CartEditor::ItemPrice;
    void addItem(const Product &product, ItemPrice price = ItemPrice::Catalogue);
    void addItemWithModifiers(const Product &product, const QList<SelectedModifier> &modifiers,
        const std::optional<QString> &notes = std::nullopt, double quantity = 1,
        const std::optional<QString> &replaceItemId = std::nullopt, ItemPrice price = ItemPrice::Catalogue);
    // `cancelAlreadyRecorded`: an authorised void already journalled this
    // line's cancel and gave its stock back; the line itself is not recorded again.
    void removeItem(const QString &itemId, bool isSplitPayment = false, bool cancelAlreadyRecorded = false);
    void updateItemQuantity(
        const QString &itemId, double quantity, bool isSplitPayment = false, bool cancelAlreadyRecorded = false);
    void updateItemNotes(const QString &itemId, const std::optional<QString> &notes);
    // After an authorised void of a sent line's whole quantity: the line
    // with its new options as a new line of the current batch.
    void replaceVoidedLine(const QString &itemId, const QList<SelectedModifier> &modifiers,
        const std::optional<QString> &notes, double quantity);
    // The lines one points claim added: together at most `maxUnits` free units.
    void markFreeClaim(const QStringList &itemIds, int maxUnits);
    void setItemCommission(const QString &itemId, std::optional<qint64> commissionGroupId,
        const std::optional<QString> &commissionGroupName, std::optional<qint64> employeeId,
        const std::optional<QString> &employeeName, std::optional<double> commissionAmount,
        std::optional<double> commissionValue, const std::optional<QString> &commissionValueType);
    void setItemPackageInfo(const QString &itemId, std::optional<double> packageDiscountShare,
        const std::optional<QString> &packageInstanceId, const std::optional<QString> &packageLabel);
    void setCustomer(const std::optional<QString> &customerId, const std::optional<QString> &customerName);
    void setDeliveryPriceOverrides(const std::optional<QHash<QString, double>> &overrides);
    void setFreeProductRedemptionPoints(int points);
    // The payment-discount rule chosen in the cart's "Tukar Poin" (none to forget it).
    void setPaymentRedeemRule(const std::optional<QString> &ruleId);
    void markCurrentOrderVoidApprovalPending();

    // --- promotions ----------------------------------------------------------------
    void applyPromo(const QString &promoId, const QString &name, const QString &type, double value);
    void removePromo();
    // Started behind every line change; awaitable for tests.
    QCoro::Task<void> evaluatePromos();

    // --- order creation --------------------------------------------------------
    QCoro::Task<void> createOrder(QString orderType, std::optional<QString> customerId = {},
        std::optional<QString> customerName = {}, std::optional<QString> tableId = {},
        std::optional<QString> tableName = {});
    // Keys success and message; a refused claim adds claimed_by and statusCode.
    QCoro::Task<QVariantMap> createOrderWithLock(QString orderType, std::optional<QString> tableId,
        std::optional<QString> tableName, QString cashierName, std::optional<QString> customerId = {},
        std::optional<QString> customerName = {}, std::optional<int> guestCount = {});
    // yyMMdd + counter (at least 3 digits) + "-" + device number.
    QString generateLocalOrderNumber() const;
    // Waits for the cloud; the local form when it gives no number.
    QCoro::Task<QString> generateOrderNumber();
    // The order's number, given now from the local counter when the cloud's
    // has not come yet: a stored sale never goes without one.
    QString numberOrderNow(const QString &orderId);

    // Tests start from an order as the hold and recall flows leave it.
    void setCurrentOrderForTesting(std::optional<Order> order) { setCurrentOrder(std::move(order)); }

    // --- holding, recalling, completing (OrderHolding), split payment (SplitOrders) ---
    // Stores the open order as an unpaid sale with the journal and the stock
    // of its new lines in one transaction, then queues those lines to the
    // stations and mirrors the order to the cloud. False when that write
    // failed: the order then stays held in memory only (kept across
    // reloads), nothing is printed or deducted, and holding it again
    // retries. False too when the station queue refused the new lines (the
    // order stays stored and deducted), and with nothing to hold.
    QCoro::Task<bool> holdOrder(QString cashierName);
    // The 200 newest unpaid sales, rebuilt as held orders with their journal line ids.
    QCoro::Task<void> loadHoldOrdersFromDb();
    void recallOrderDirect(const Order &order);
    // Gives back the stock of the lines already sent, then clears the cart.
    QCoro::Task<void> discardRecalledOrder(Order order);
    void voidHoldOrder(const QString &orderId);
    // Stock back for those of the lines this till's journal sent; a mirrored
    // order's stock was taken by the till that sent it.
    void restoreSentStock(const QString &orderId, const QList<OrderItem> &lines, const QString &failure);
    // After the void of that order: another order on the table keeps it;
    // otherwise it is freed here and released in the cloud without
    // completing other orders.
    QCoro::Task<void> freeTableAfterVoid(QString tableId, QString voidedOrderId);
    void clearCurrentOrder();
    // Frees the table when no other held order sits on it and confirms the
    // completion to the cloud; the work behind it runs on without waiting.
    void completeOrder();
    // Completes the order with that id: the open order when it is that one,
    // else the held order with that id (paid from the held-orders list or
    // split off); an unrelated open order stays as it is.
    void completeOrder(const QString &orderId);
    // Writes the retry record, then asks the cloud; the record goes when it confirms.
    QCoro::Task<void> confirmOrderCompletion(QString orderId);
    // Stops following the sync engine; nothing reloads afterwards.
    void dispose();
    // The record of an open order that the cloud's live-order mirror keeps.
    static OrderedJson activeOrderMap(const Order &order, const QString &cashierName, const QString &deviceId);
    // The form sent for an order split off another: unit prices and notes without options.
    static OrderedJson splitActiveOrderMap(const Order &order, const QString &cashierName, const QString &deviceId);

    QCoro::Task<void> setOrderSplitLock(QString orderId, bool locked);
    using SplitTaxSettings = SplitOrders::TaxSettings;
    // The part of an order that stays open after a split payment, stored as a
    // new held order. Its lines get new ids (they are new lines of a new
    // order). Without tax settings: no tax, no service charge. nullopt when
    // storing failed.
    QCoro::Task<std::optional<Order>> createSplitOrder(QString cashierName, std::optional<QString> customerId,
        std::optional<QString> customerName, QList<OrderItem> items, QString orderType, bool occupyTable,
        std::optional<QString> tableId, std::optional<QString> tableName,
        std::optional<SplitTaxSettings> tax = std::nullopt);
    // The steps of createSplitOrder, for a payment that stores the order
    // holding the rest of its bill in the payment's own transaction.
    Order splitOrderOf(const QString &number, const QString &cashierName, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName, const QList<OrderItem> &items, const QString &orderType,
        const std::optional<QString> &tableId, const std::optional<QString> &tableName,
        const std::optional<SplitTaxSettings> &tax = std::nullopt) const;
    Result<void> storeSplitOrder(const Order &split, const QString &deviceId, bool occupyTable);
    QCoro::Task<void> publishSplitOrder(Order split, QString cashierName, QString deviceId);
    // mdrPercentage, mdrFeePercentage and type; 0, 0 and "cash" when unknown.
    QCoro::Task<QVariantMap> getPaymentMethodConfig(QString paymentMethodId);

public Q_SLOTS:
    // The sync engine's change notice: reload unless a table is guarded.
    void onSyncEvent();

Q_SIGNALS:
    void changed();

private:
    void readSettingsRow();
    QCoro::Task<Result<QList<PromoRule>>> readPromos();
    QCoro::Task<void> reloadAfterSync();
    void setCurrentOrder(std::optional<Order> order) { m_book.setCurrentOrder(std::move(order)); }
    void startPromoEvaluation();
    void clearPromoOnOpenOrder();

    // What the last finished sync-event reload read: the file's change mark
    // and how many changes this engine had announced by then.
    struct ReloadMark
    {
        sql::Database::ChangeMark file;
        quint64 engineChanges = 0;
        bool operator==(const ReloadMark &) const = default;
    };
    std::optional<ReloadMark> currentReloadMark() const;

    LocalDatabase &m_database;
    LocalSyncService &m_peerSync;
    TableGuard &m_tableGuard;
    Preferences &m_preferences;
    SyncManagerService &m_sync;
    ApiSyncService &m_cloud;
    PromoSource m_promoSource;
    QMetaObject::Connection m_syncSubscription;

    OrderBook m_book;
    TableStateStore m_tableStates;
    UnpaidSaleStore m_unpaidSales;
    PendingCompletionStore m_completions;
    OrderJournalStore m_journalReads;
    OrderSettingsStore m_settingsStore;
    ActiveOrderStore m_activeOrders;
    CatalogueStore m_catalogue;

    OrderNumbering m_numbering;
    FloorTables m_floor;
    CartEditor m_cart;
    OrderCreation m_creation;
    OrderHolding m_holding;
    TableOperations m_tableOps;
    SplitOrders m_splits;

    quint64 m_engineChanges = 0;
    std::optional<ReloadMark> m_lastReload;
};
