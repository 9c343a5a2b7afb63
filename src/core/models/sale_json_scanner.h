#pragma once

#include "models/payment.h"
#include "models/transaction_item.h"

#include <QList>

#include <optional>
#include <string_view>

// A quick reader of the `items` and `payments` texts of a stored sale in the
// plain form the till writes: flat objects of strings, numbers and null
// (options as flat objects), ASCII or valid UTF-8, no \u escapes. Reading a
// year's history decodes thousands of these per screen; the general reader
// builds a JSON tree of every text first, which costs more than the query.
//
// It gives exactly what TransactionJson::decodeItems/decodePayments give for
// the texts it accepts and declines (nullopt) everything else: texts that are
// not valid JSON, values of unusual types, deeper nesting, and every case in
// which the general reader writes a log line. The caller then uses the
// general reader.
class SaleJsonScanner
{
public:
    static std::optional<QList<TransactionItem>> items(std::string_view utf8);
    static std::optional<QList<Payment>> payments(std::string_view utf8);
};
