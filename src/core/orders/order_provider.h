#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"
#include "models/selected_modifier.h"
#include "models/transaction.h"
#include "orders/promotion_evaluator.h"
#include "orders/table_guard.h"
#include "store/order_journal_store.h"
#include "store/order_settings_store.h"
#include "store/pending_completion_store.h"
#include "store/table_state_store.h"
#include "store/unpaid_sale_store.h"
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

class LocalDatabase;
class LocalSyncService;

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
        LocalDatabase *database = nullptr; // LocalDatabase::instance() when null
        LocalSyncService *peerSync = nullptr; // LocalSyncService::instance() when null
        TableGuard *tableGuard = nullptr; // ApiSyncService::tableGuard() when null
        PromoSource promoSource;
        bool startImmediately = true; // false: the caller awaits init() itself
    };

    static OrderProvider &instance();
    explicit OrderProvider(Collaborators collaborators, QObject *parent = nullptr);
    OrderProvider() : OrderProvider(Collaborators {}) { }
    ~OrderProvider() override;

    // --- state ----------------------------------------------------------------
    const std::optional<Order> &currentOrder() const { return m_currentOrder; }
    const QList<Order> &holdOrders() const { return m_holdOrders; }
    const QList<RestaurantTable> &tables() const { return m_tables; }
    qint64 orderCounter() const { return m_orderCounter; }
    QString shortDeviceId() const { return m_shortDeviceId; }
    int deviceNumber() const { return m_deviceNumber; }
    QString currentUserId() const { return m_currentUserId; }
    std::optional<QString> cashierNumber() const { return m_cashierNumber; }
    QString outletId() const { return m_outletId; }
    const std::optional<QHash<QString, double>> &deliveryPriceOverrides() const { return m_deliveryPriceOverrides; }

    bool taxEnabled() const { return m_taxEnabled; }
    bool serviceChargeEnabled() const { return m_serviceChargeEnabled; }
    double taxRate() const { return m_taxRate; }
    double serviceChargeRate() const { return m_serviceChargeRate; }
    qint64 roundingCash() const { return m_roundingCash; }
    qint64 roundingNoncash() const { return m_roundingNoncash; }
    QString taxName() const { return m_taxName; }
    QString taxMode() const { return m_taxMode; }
    QStringList taxOrderTypes() const { return m_taxOrderTypes; }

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

    // --- floor tables (order_provider_tables.cpp) ------------------------------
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

    // --- table operations (order_provider_table_ops.cpp) ------------------------
    // Everything on one table to a free one, locally and in the cloud's
    // claims; undone when the cloud refuses. True when the move stands.
    QCoro::Task<bool> moveTable(QString fromTableId, QString toTableId);
    // Joins the source table's order into the target's, or re-points the
    // source's orders when one side has none. Applied locally, never undone.
    QCoro::Task<void> mergeTables(QString sourceTableId, QString targetTableId);
    // A new empty held sub-order on a table another till already runs.
    QCoro::Task<Order> joinTableOrder(QString cashierName, QString parentOrderId, QString tableId, QString tableName);
    // Pairs of (line id, quantity to move), in the order chosen.
    using SplitRequest = QList<QPair<QString, double>>;
    // Moves quantities of the source table's first held order to a new held
    // order on the target, which is claimed first. True when the new order exists.
    QCoro::Task<bool> splitTable(
        QString cashierName, QString sourceTableId, SplitRequest items, QString targetTableId, QString targetTableName);
    // Drops the table's held orders and voids their unpaid sales.
    QCoro::Task<void> clearTableWithPersist(QString tableId, QString byName);
    // Frees the table; its orders live on as free-table orders. Answers how many.
    QCoro::Task<int> convertTableToFreeTable(QString tableId, std::optional<QString> label);

    // --- cart editing -----------------------------------------------------------
    void addItem(const Product &product);
    void addItemWithModifiers(const Product &product, const QList<SelectedModifier> &modifiers,
        const std::optional<QString> &notes = std::nullopt, double quantity = 1,
        const std::optional<QString> &replaceItemId = std::nullopt);
    void removeItem(const QString &itemId, bool isSplitPayment = false);
    void updateItemQuantity(const QString &itemId, double quantity, bool isSplitPayment = false);
    void updateItemNotes(const QString &itemId, const std::optional<QString> &notes);
    void setItemCommission(const QString &itemId, std::optional<qint64> commissionGroupId,
        const std::optional<QString> &commissionGroupName, std::optional<qint64> employeeId,
        const std::optional<QString> &employeeName, std::optional<double> commissionAmount,
        std::optional<double> commissionValue, const std::optional<QString> &commissionValueType);
    void setItemPackageInfo(const QString &itemId, std::optional<double> packageDiscountShare,
        const std::optional<QString> &packageInstanceId, const std::optional<QString> &packageLabel);
    void setCustomer(const std::optional<QString> &customerId, const std::optional<QString> &customerName);
    void setDeliveryPriceOverrides(const std::optional<QHash<QString, double>> &overrides);
    void setFreeProductRedemptionPoints(int points);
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

    // Tests start from an order as the hold and recall flows leave it.
    void setCurrentOrderForTesting(std::optional<Order> order) { setCurrentOrder(std::move(order)); }

    // --- holding, recalling, completing, split payment (order_provider_hold.cpp, order_provider_split.cpp) ---
    // Stores the open order as an unpaid sale, then journals, queues to the
    // stations and deducts stock for its new lines, and mirrors it to the
    // cloud. False when the sale could not be stored: the order then stays
    // held in memory only (kept across reloads), nothing is printed or
    // deducted, and holding it again retries. False too with nothing to hold.
    QCoro::Task<bool> holdOrder(QString cashierName);
    // The 200 newest unpaid sales, rebuilt as held orders with their journal line ids.
    QCoro::Task<void> loadHoldOrdersFromDb();
    void recallOrderDirect(const Order &order);
    // Gives back the stock of the lines already sent, then clears the cart.
    QCoro::Task<void> discardRecalledOrder(Order order);
    void voidHoldOrder(const QString &orderId);
    void clearCurrentOrder();
    // Frees the table when no other held order sits on it and confirms the
    // completion to the cloud; the work behind it runs on without waiting.
    void completeOrder();
    // Writes the retry record, then asks the cloud; the record goes when it confirms.
    QCoro::Task<void> confirmOrderCompletion(QString orderId);
    // Stops following the sync engine; nothing reloads afterwards.
    void dispose();
    // The record of an open order that the cloud's live-order mirror keeps.
    static OrderedJson activeOrderMap(const Order &order, const QString &cashierName, const QString &deviceId);
    // The form sent for an order split off another: unit prices and notes without options.
    static OrderedJson splitActiveOrderMap(const Order &order, const QString &cashierName, const QString &deviceId);

    QCoro::Task<void> setOrderSplitLock(QString orderId, bool locked);
    struct SplitTaxSettings
    {
        bool taxEnabled = false;
        bool serviceChargeEnabled = false;
        double taxRate = 0;
        double serviceChargeRate = 0;
        QString taxMode = QStringLiteral("before_discount");
        QString taxName = QStringLiteral("Pajak");
    };
    // The part of an order that stays open after a split payment, stored as a
    // new held order. Its lines get new ids (they are new lines of a new
    // order). Without tax settings: no tax, no service charge. nullopt when
    // storing failed.
    QCoro::Task<std::optional<Order>> createSplitOrder(QString cashierName, std::optional<QString> customerId,
        std::optional<QString> customerName, QList<OrderItem> items, QString orderType, bool occupyTable,
        std::optional<QString> tableId, std::optional<QString> tableName,
        std::optional<SplitTaxSettings> tax = std::nullopt);
    // mdrPercentage, mdrFeePercentage and type; 0, 0 and "cash" when unknown.
    QCoro::Task<QVariantMap> getPaymentMethodConfig(QString paymentMethodId);

public Q_SLOTS:
    // The sync engine's change notice: reload unless a table is guarded.
    void onSyncEvent();

Q_SIGNALS:
    void changed();

private:
    LocalDatabase &database() const;
    LocalSyncService &peerSync() const;
    QCoro::Task<Result<QList<PromoRule>>> readPromos();
    QCoro::Task<void> reloadAfterSync();
    void readSettingsRow();

    // Replaces the open order; a different order (or none) ends what was
    // running for the old one.
    void setCurrentOrder(std::optional<Order> order);
    void storeAndNotify(const Order &order, bool evaluate);
    void startPromoEvaluation();
    QStringList packageSiblingIds(const QString &itemId) const;
    Order resetOrderTypeIfNowEmpty(const Order &order, const QList<OrderItem> &items) const;
    Product withDeliveryPrice(const Product &product) const;
    OrderItem newLine(const QString &id, const Product &product, double quantity) const;
    void cancelSentQuantity(const Order &order, const OrderItem &item, double quantity, const QString &reason);
    void clearPromoOnOpenOrder();

    Order newOrder(const QString &id, const QString &orderType, const std::optional<QString> &tableId,
        const std::optional<QString> &tableName, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName, std::optional<int> guestCount) const;
    Order retagged(const Order &order, const QString &orderType, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName) const;
    QCoro::Task<void> createOrderLocal(std::optional<QString> customerId, std::optional<QString> customerName,
        std::optional<int> guestCount, QString orderType, std::optional<QString> tableId,
        std::optional<QString> tableName);
    QCoro::Task<void> numberNewOrder(QString orderId);
    QCoro::Task<std::optional<QString>> cloudOrderNumber();
    void saveOrderCounter();
    void markTableOccupied(const QString &tableId, const QString &orderId, std::optional<int> guestCount);

    // --- table operations: private ---
    struct TableMove;
    struct TableMerge;
    struct TableSplit;
    RestaurantTable *findTable(const QString &tableId);
    // The first held order on the table, else the open order when it is there.
    std::optional<Order> firstOrderOnTable(const QString &tableId) const;
    bool applyMoveInMemory(TableMove &move);
    void rollBackMove(const TableMove &move);
    Result<void> writeMove(TableMove &move);
    Result<void> revertMove(const TableMove &move);
    QCoro::Task<bool> finishMove(TableMove move);
    bool applyMergeInMemory(TableMerge &merge);
    QCoro::Task<QString> persistMerge(TableMerge merge);
    bool applySplitInMemory(TableSplit &split);
    void undoSplitInMemory(const TableSplit &split);
    QCoro::Task<QString> persistSplit(TableSplit split);
    int convertOrdersInMemory(const QString &tableId, const QString &note);
    Result<int> voidUnpaidSalesOfTable(const QString &tableId, const QString &byName);
    Transaction storedFormOf(const Order &order, const QString &deviceId) const;

    // --- holding, recalling, completing, split payment: private ---
    QCoro::Task<void> holdJournalPrintAndStock(Order held, QString cashierName);
    QCoro::Task<void> completeTableInBackground(QString tableId, QString orderId);
    Order heldOrderFromSale(const Transaction &sale, QHash<QString, QStringList> &journalIds) const;
    void removeHeld(const QString &orderId);
    QMetaObject::Connection m_syncSubscription;
    // Held orders whose sale could not be stored; a reload keeps them.
    QSet<QString> m_unstoredHoldIds;

    LocalDatabase *m_database = nullptr;
    TableStateStore m_tableStates { *m_database };
    UnpaidSaleStore m_unpaidSales { *m_database };
    PendingCompletionStore m_completions { *m_database };
    OrderJournalStore m_journal { *m_database };
    OrderSettingsStore m_settingsStore { *m_database };
    LocalSyncService *m_peerSync = nullptr;
    TableGuard *m_tableGuard = nullptr;
    PromoSource m_promoSource;
    quint64 m_orderGeneration = 0;

    std::optional<Order> m_currentOrder;
    QList<Order> m_holdOrders;
    QList<RestaurantTable> m_tables;
    qint64 m_orderCounter = 0;
    QString m_shortDeviceId = QStringLiteral("DEV");
    int m_deviceNumber = 1;
    QString m_currentUserId;
    std::optional<QString> m_cashierNumber;
    QString m_outletId;
    quint64 m_tableLoadGeneration = 0;
    std::optional<QHash<QString, double>> m_deliveryPriceOverrides;

    bool m_taxEnabled = false;
    bool m_serviceChargeEnabled = false;
    double m_taxRate = 0.11;
    double m_serviceChargeRate = 0.05;
    qint64 m_roundingCash = 0;
    qint64 m_roundingNoncash = 0;
    QString m_taxName = QStringLiteral("Pajak");
    QString m_taxMode = QStringLiteral("before_discount");
    QStringList m_taxOrderTypes;
};
