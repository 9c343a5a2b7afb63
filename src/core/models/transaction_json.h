#pragma once

#include "models/payment.h"
#include "models/transaction_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The JSON texts kept in the `items` and `payments` columns of a stored
// sale. The cloud upload, history and reports all read these columns, so the
// writer's key order, the keys it always writes and its number forms ("2.0",
// integers for ids and batches) are fixed. The reader is forgiving instead:
// rows also come from downloads and older versions, and one damaged column
// must never hide the rest of the sale.
class TransactionJson
{
public:
    static QString encodeItems(const QList<TransactionItem> &items);
    static QString encodePayments(const QList<Payment> &payments);

    // Text that is missing, empty or cannot be read gives an empty list (and
    // a log line naming the sale); it never fails.
    static QList<TransactionItem> decodeItems(const std::optional<QString> &text, const QString &transactionId);
    static QList<Payment> decodePayments(const std::optional<QString> &text, const QString &transactionId);

    // Local times without a zone suffix, UTC times with "Z".
    static QString isoText(const QDateTime &time);
    // The same, keeping the microseconds of `readFrom`, the text the time was
    // read from, while the time is unchanged.
    static QString isoText(const QDateTime &time, const std::optional<QString> &readFrom);
};
