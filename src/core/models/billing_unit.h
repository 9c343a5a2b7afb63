#pragma once

#include <QString>
#include <QVariantMap>

// A unit rented by time (a table, a console, a room).
class BillingUnit
{
public:
    QString id;
    QString name;

    static BillingUnit fromMap(const QVariantMap &row);

    bool operator==(const BillingUnit &other) const = default;
};
