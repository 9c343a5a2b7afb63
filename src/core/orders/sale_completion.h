#pragma once

#include "models/order.h"
#include "models/transaction.h"
#include "orders/payment_lookups.h"
#include "orders/payment_model.h"
#include "store/staff/commission_record_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ApiSyncService;
class DeviceIdService;
class LocalDatabase;
class OrderProvider;
class StockHelper;
class SyncManagerService;
class TransactionDao;

// Turns a paid order into a stored sale: the amounts charged, the sale and
// its lines, the commission rows, the customer's points, the stock of lines
// never held, for a part payment the order that carries the rest of the
// bill, and the upload. The payment page drives it; nothing here draws.
//
// The till's context builds one over services that live as long as the
// application, so a page closed during a payment cannot leave a half-run
// completion reading a dead object.
class SaleCompletion
{
public:
    struct Collaborators
    {
        // All required but earnPoints.
        LocalDatabase *database = nullptr;
        TransactionDao *sales = nullptr;
        OrderProvider *orders = nullptr;
        SyncManagerService *sync = nullptr;
        ApiSyncService *cloud = nullptr;
        DeviceIdService *deviceIds = nullptr;
        StockHelper *stock = nullptr;
        // Points a sale of these lines for this amount earns; none: 0.
        std::function<QCoro::Task<int>(
            QList<PaymentLookups::EarnLine> lines, double amount, PaymentLookups::EarnScope scope)>
            earnPoints;
    };

    explicit SaleCompletion(Collaborators with);

    // The page's state when "Proses Bayar" was pressed.
    struct Request
    {
        PaymentModel payment;
        std::optional<QString> signedInName;
        std::optional<QDateTime> shiftStart;
        // The supervisor who approved the compliment, when there is one.
        std::optional<QString> approver;
    };

    struct Amounts
    {
        double dueNow = 0; // the pay-now part of a split, else the effective grand total
        double mdrAmount = 0; // recorded only
        double mdrFee = 0; // paid by the customer on top
        double charged = 0; // due now plus fee, rounded up to the step
        double rounding = 0; // the bill's, against its unrounded amount
        double grandTotal = 0; // of the stored sale
        double remainder = 0; // part payment only: what is left of the bill
        // What the points and the compliment took off the order's grand
        // total: points first, each no more than the bill had left.
        double pointDiscount = 0;
        double compliment = 0;
    };

    struct Outcome
    {
        bool stored = false;
        QString error; // why the sale was not stored
        PaymentModel::Completion completion;
        Transaction sale { {}, {}, {}, {}, {}, {}, 0, 0, 0, {} };
    };

    // "cash", "qris_<id>", "edc_kartu" ...
    static QString methodKey(const std::optional<QString> &method, const std::optional<QString> &subMethodId);
    static Amounts amountsFor(const PaymentModel &payment, double mdrPercent, double feePercent);
    // The per-line rows, then the per-transaction row.
    static QList<CommissionRecordStore::Record> commissionRecordsOf(
        const Order &order, const PaymentModel &payment, double grandTotal);
    static QString cashierNameFor(const std::optional<QString> &signedInName, const std::optional<QString> &approver);

    // The sale, its commission rows, the customer's points, the stock of
    // lines never held and, for a part payment, the order holding the rest
    // are written in one transaction: a payment that fails leaves nothing
    // behind and can be made again. The uploads and the cloud's live orders
    // follow the commit.
    QCoro::Task<Outcome> complete(Request request);

    // The one line of the order that holds the rest of a part payment. Its
    // product id (OrderSaleMapping::remainderProductId) names the order paid,
    // so a retry finds a rest already made.
    static OrderItem remainderLine(const QString &orderId, const QString &orderNumber, double amount);

private:
    // The payment method's type as stored and its charges.
    struct MethodCharges
    {
        QString methodType;
        double mdrPercent = 0;
        double feePercent = 0;
    };

    // Writes a product promotion's amount on the lines of its products
    // (PromotionEvaluator::lineShares); `lines` are the order's, in order.
    void keepPromoShares(const Order &order, QList<TransactionItem> &lines) const;
    // The order's own number, the open order's, or one made now.
    QString orderNumberFor(const Order &order) const;
    QCoro::Task<MethodCharges> chargesFor(const PaymentModel &payment, QString key) const;
    // A failed look-up earns nothing.
    QCoro::Task<int> pointsEarnedFor(const Order &order, double creditedAmount) const;
    static Payment paymentOf(
        const PaymentModel &payment, const QString &key, double paymentAmount, double charged, bool cash);
    static Transaction saleOf(const Request &request, const QString &orderNumber, const QString &cashierName,
        const QString &deviceId, const Payment &paid, const Amounts &amounts, int pointsEarned,
        const QString &methodType);
    static PaymentModel::Completion completionOf(const QString &orderId, const QString &orderNumber,
        const Payment &paid, const Amounts &amounts, int pointsEarned);
    // The order carrying the rest; none when no number could be had.
    QCoro::Task<std::optional<Order>> restOrderFor(
        const Order &order, QString orderNumber, QString restCashier, double remaining) const;
    // Tells the cloud and the sync engine of the committed sale.
    void announceStored(const Order &order, const QString &orderNumber, bool part) const;
    // Publishes the rest of a part payment and lifts the order's split lock.
    QCoro::Task<void> settleSplit(
        const Order &order, std::optional<Order> rest, QString restCashier, QString deviceId) const;

    // Writes the payment in one transaction; `rest` is dropped when that
    // order's rest is already stored.
    Result<void> storePayment(const Order &order, const PaymentModel &payment, const Transaction &sale,
        double creditedAmount, std::optional<Order> &rest, const QString &deviceId) const;

    Collaborators m_with;
};
