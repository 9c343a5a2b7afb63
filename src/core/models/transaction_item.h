#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One stored line of a sale. Only the first five fields are always present;
// the rest stay absent unless the line had them, and the stored JSON leaves
// absent keys out so older readers keep working.
class TransactionItem
{
public:
    TransactionItem() = default;
    TransactionItem(std::optional<QString> productId, QString productName, double quantity, double price, double total);

    std::optional<QString> productId;
    QString productName;
    double quantity = 1;
    double price = 0; // unit price of the product, without options
    double total = 0; // as computed by whoever built the line
    std::optional<QString> notes;
    // One map per chosen option ("id", "name", "price"); an option chosen
    // twice is listed twice.
    std::optional<QList<QVariantMap>> extras;
    std::optional<QString> commissionEmployee; // name of the employee earning the commission
    std::optional<int> batchNumber;
    std::optional<QString> batchCashierName;
    std::optional<QDateTime> batchCreatedAt;
    // The read text of batchCreatedAt, kept only when it carries microseconds
    // (see Transaction::createdAtText).
    std::optional<QString> batchCreatedAtText;
    std::optional<qint64> commissionGroupId;
    std::optional<QString> commissionGroupName;
    std::optional<qint64> commissionUserId;
    std::optional<QString> commissionValueType; // "percentage", anything else is a fixed amount
    std::optional<double> commissionValue;
    std::optional<double> commissionAmount;
    std::optional<QString> packageLabel;
    std::optional<QString> packageInstanceId;
    std::optional<double> packageDiscountShare; // the same on every line of one package instance
    // This line's part of a product promotion's amount, kept at payment so a
    // refund of other lines leaves it with this line.
    std::optional<double> promoDiscountShare;

    bool operator==(const TransactionItem &other) const = default;
};
