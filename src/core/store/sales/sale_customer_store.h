#pragma once

#include "utils/result.h"

#include <QString>

class LocalDatabase;

// What a paid sale does to its customer's row (customers): the points spent
// and earned, the spending and visit counters, and the contact a digital
// receipt is sent to.
class SaleCustomerStore
{
public:
    struct Contact
    {
        QString phone;
        QString email;
    };

    explicit SaleCustomerStore(LocalDatabase &database);

    // Never below 0; the row is not marked for upload by this alone.
    Result<void> redeemPoints(const QString &customerId, int points);
    // Points, spending and one visit together, marked for upload. The rest
    // of a bill paid in part counts no visit of its own.
    Result<void> creditSale(const QString &customerId, int points, double grandTotal, bool countsVisit = true);
    // Empty texts for an unknown customer or empty columns.
    Result<Contact> contact(const QString &customerId);

private:
    LocalDatabase &m_database;
};
