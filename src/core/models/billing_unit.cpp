/*
 * Builds a unit from a row; absent columns become empty strings.
 */
#include "models/billing_unit.h"

BillingUnit BillingUnit::fromMap(const QVariantMap &row)
{
    return BillingUnit { row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString() };
}
