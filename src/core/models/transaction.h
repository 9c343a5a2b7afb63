#pragma once

#include "models/payment.h"
#include "models/transaction_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A sale as stored: a paid sale, a held order that is not paid yet
// ("unpaid"), one part of a split payment, or a voided or refunded sale.
// There is deliberately no copy-with: a changed sale is built anew and written
// over the old row.
class Transaction
{
public:
    // createdAt starts as the current local time (Clock::now()).
    Transaction(QString id, QString orderId, QString orderNumber, QString orderType, QString cashierName,
        QList<TransactionItem> items, double subtotal, double tax, double grandTotal, QList<Payment> payments);

    QString id; // a sale made from an order normally has the order's id
    QString orderId;
    QString orderNumber;
    QString orderType; // an OrderTypes value
    std::optional<QString> tableName;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    QString cashierName;
    std::optional<QString> deviceId;
    QList<TransactionItem> items;
    double subtotal = 0;
    // Order discount, compliment and points discount together.
    double discount = 0;
    double tax = 0;
    double serviceCharge = 0;
    double grandTotal = 0;
    QList<Payment> payments; // empty for an unpaid held order
    QString status = QStringLiteral("completed"); // a TransactionStatuses value
    QDateTime createdAt;
    int pointsRedeemed = 0;
    // A held order's points for a free product, redeemed when it is paid.
    int pendingFreeProductPoints = 0;
    int pointsEarned = 0;
    double pointDiscountAmount = 0;
    std::optional<QString> voidReason;
    std::optional<QString> voidApprovedBy;
    double mdrAmount = 0;
    double mdrFeeAmount = 0; // added to the amount due and paid by the customer
    double roundingAmount = 0;
    std::optional<QString> paymentMethodType;
    std::optional<QString> promoId;
    std::optional<QString> promoName;
    std::optional<QString> promoType; // "percent" or "fixed"
    std::optional<double> discountPercent;
    std::optional<QString> shiftId; // the ISO text of the shift's start time
    std::optional<QDateTime> paidAt;
    std::optional<QString> parentOrderId; // the order this sale was joined to
    bool isCollaborative = false; // passed on to the cloud; nothing local sets it
    std::optional<QString> tableId;
    // What refunds gave back of this sale: the money, and the units of each
    // line given back (a line's quantity is the units). Not stored on the
    // row: readers that net refunds fill them from the refund's own drawer
    // entry (its sale id), so a sale pulled from elsewhere carries none.
    double refundedAmount = 0;
    // The part of refundedAmount given back in cash (the refund's "out"
    // entry); the rest went back by the other methods.
    double refundedCash = 0;
    QList<TransactionItem> refundedItems;
    // The refunds whose own "refund" entry names this sale, as a count of
    // refunds reads them: how many, and all they gave back. On a bill paid in
    // parts only the row holding the goods is named, with the whole bill's
    // refund; refundedAmount is then each row's share of it.
    int recordedRefunds = 0;
    double recordedRefundTotal = 0;
    // The points a partial refund took back from what this row earned, as
    // the refund took them from the customer (filled with refundedAmount).
    int pointsTakenBack = 0;
    // Likewise the points it gave back of what this row redeemed.
    int redeemedPointsReturned = 0;
    // A part of a bill paid in parts stores the whole bill's grand total:
    // what the row carrying the rest of its bill carries of it, when that
    // row is stored here (filled with refundedAmount), so a part that kept
    // only its tender settles no more than its own share.
    std::optional<double> billRest;
    // The stored texts of createdAt and paidAt, kept only when they carry
    // microseconds that QDateTime cannot hold, so that writing the sale again
    // keeps them (IsoTime::keepMicroseconds).
    std::optional<QString> createdAtText;
    std::optional<QString> paidAtText;

    bool operator==(const Transaction &other) const = default;
};

namespace TransactionStatuses {
inline constexpr QLatin1StringView Completed { "completed" };
inline constexpr QLatin1StringView Partial { "partial" }; // one part of a split payment
inline constexpr QLatin1StringView Unpaid { "unpaid" }; // a held order
inline constexpr QLatin1StringView Voided { "voided" };
inline constexpr QLatin1StringView Refunded { "refunded" };
inline constexpr QLatin1StringView PartialRefund { "partial_refund" };
} // namespace TransactionStatuses
