/*
 * Declares the customer dialogs' interface as backed by two stores, which are given once and used
 * for each call.
 */
#pragma once

#include "services/customers/customer_records.h"

// Names suffice here, as the stores are held by reference; it spares users of this header the
// store headers.
class CustomerNoteStore;
class CustomerSalesStore;

// The customer dialogs' records as this till stores them; both stores must
// outlive it.
class StoredCustomerRecords : public CustomerRecords
{
public:
    StoredCustomerRecords(CustomerSalesStore &sales, CustomerNoteStore &notes);

    Result<QList<CustomerSaleRecord>> newestSales(
        const QString &serverForm, const QString &bareForm, int limit) override;
    Result<QList<CustomerSaleRecord>> salesBetween(const QString &serverForm, const QString &bareForm,
        const std::optional<QDate> &from, const std::optional<QDate> &to, int limit) override;
    Result<QList<CustomerNoteRecord>> notesOf(const QString &serverForm, const QString &bareForm) override;
    Result<void> insertNote(
        const QString &id, const QString &customerId, const QString &content, const QString &now) override;
    Result<void> markNoteDeleted(const QString &id) override;

private:
    // References cannot be reseated, so an object stays with the stores it was built on and cannot
    // be assigned to.
    CustomerSalesStore &m_sales;
    CustomerNoteStore &m_notes;
};
