#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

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

private:
    LocalDatabase &m_database;
};
