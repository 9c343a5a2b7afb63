#pragma once

#include "models/customer_sale_record.h"
#include "utils/result.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// A customer's completed sales as stored on this till (transactions), for
// the customer's history: orderNumber, grandTotal, items and createdAt,
// newest first. Sales may carry the customer's "srv_" id or the bare one.
class CustomerSalesStore
{
public:
    explicit CustomerSalesStore(LocalDatabase &database);

    // The newest `limit` sales.
    Result<QList<CustomerSaleRecord>> newest(const QString &serverForm, const QString &bareForm, int limit);
    // The newest `limit` sales whose day lies within the given days (whole
    // days, both ends included; an absent end is open).
    Result<QList<CustomerSaleRecord>> between(const QString &serverForm, const QString &bareForm,
        const std::optional<QDate> &from, const std::optional<QDate> &to, int limit);

private:
    LocalDatabase &m_database;
};
