#pragma once

#include "models/payment_method_names.h"
#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

namespace sql {
class Database;
}

// The outlet's payment methods (payment_methods) as the payment screen offers them.
class PaymentMethodStore
{
public:
    struct Method
    {
        QString id; // "" when the row has none
        QString name;
        QString type; // as stored; "" when empty
    };

    explicit PaymentMethodStore(LocalDatabase &database);

    // Active rows other than cash, in the order they were stored.
    Result<QList<Method>> activeNonCash() const;
    // Every row's name by its id, inactive ones too: a payment keeps reading
    // as the method it was paid by. Over the connection of the read it serves.
    static Result<PaymentMethodNames> namesOn(sql::Database &db);

private:
    LocalDatabase &m_database;
};
