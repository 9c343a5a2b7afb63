#pragma once

#include "orders/digital_receipt.h"

#include <QString>
#include <QUrl>

class Transaction;
class TransactionItem;

// A stored sale as a plain-text receipt sent from the transaction history
// by chat or mail: the whole receipt, no link to a receipt page, no
// recipient (it is chosen in the chat or mail application).
class HistoryReceipt
{
public:
    HistoryReceipt() = delete;

    // One line each, every line ended by "\\n". `taxName` is the order
    // engine's name now: a stored sale carries no tax name of its own.
    static QString text(const Transaction &sale, const QString &taxName);
    static QUrl mailLink(const Transaction &sale, const QString &taxName);
    static QUrl chatLink(const DigitalReceipt::Settings &settings, const Transaction &sale, const QString &taxName);
    // "2" for two, "0.5" for a half: the shortest text that reads back.
    static QString quantityText(double quantity);
    // The options chosen on a line, in the order chosen, an option taken
    // more than once with its count: "Sedikit gula, Extra shot (2x)"; empty
    // without options.
    static QString optionsText(const TransactionItem &item);
    // The change handed back: what the payments kept as change, or for rows
    // stored before it was kept, what was tendered beyond the total.
    static double changeGiven(const Transaction &sale);
};
