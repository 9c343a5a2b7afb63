#pragma once

#include "orders/digital_receipt.h"

#include <QString>
#include <QUrl>

class Transaction;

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
};
