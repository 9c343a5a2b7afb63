#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"
#include "models/selected_modifier.h"
#include "providers/promotion_evaluator.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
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

    // Tables under a running local table operation hold off sync reloads.
    void guardTable(const QString &tableId);
    void unguardTable(const QString &tableId);
    const QSet<QString> &guardedTables() const { return m_guardedTables; }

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

    LocalDatabase *m_database = nullptr;
    LocalSyncService *m_peerSync = nullptr;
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
    QSet<QString> m_guardedTables;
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
