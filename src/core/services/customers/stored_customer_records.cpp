/*
 * Serves the customer dialogs from the sales store and the note store, one call to one store each.
 * Arguments and results pass through unchanged, including errors, so limits, day ranges and the
 * matching of the two id forms are left to the stores.
 */
#include "services/customers/stored_customer_records.h"

#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"

StoredCustomerRecords::StoredCustomerRecords(CustomerSalesStore &sales, CustomerNoteStore &notes)
    : m_sales(sales), m_notes(notes)
{ }

Result<QList<CustomerSaleRecord>> StoredCustomerRecords::newestSales(
    const QString &serverForm, const QString &bareForm, int limit)
{
    return m_sales.newest(serverForm, bareForm, limit);
}

Result<QList<CustomerSaleRecord>> StoredCustomerRecords::salesBetween(const QString &serverForm,
    const QString &bareForm, const std::optional<QDate> &from, const std::optional<QDate> &to, int limit)
{
    // An empty bound is handed on as empty, not replaced by a date here.
    return m_sales.between(serverForm, bareForm, from, to, limit);
}

Result<QList<CustomerNoteRecord>> StoredCustomerRecords::notesOf(const QString &serverForm, const QString &bareForm)
{
    return m_notes.notesOf(serverForm, bareForm);
}

Result<void> StoredCustomerRecords::insertNote(
    const QString &id, const QString &customerId, const QString &content, const QString &now)
{
    // The caller supplies the id and the time stamp; nothing is generated at this point.
    return m_notes.insert(id, customerId, content, now);
}

Result<void> StoredCustomerRecords::markNoteDeleted(const QString &id)
{
    return m_notes.markDeleted(id);
}
