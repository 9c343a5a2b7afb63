/*
 * Ties the customer records' operations to the sales and note stores by filling each one with a
 * small function that forwards its arguments and returns the store's result.
 */
#include "services/customers/customer_records.h"

#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"

CustomerRecords CustomerRecords::over(CustomerSalesStore &sales, CustomerNoteStore &notes)
{
    CustomerRecords records;
    // The stores are captured by reference here and in the functions below, so both must live as
    // long as the returned records or any copy of them.
    records.newestSales = [&sales](const QString &serverForm, const QString &bareForm, int limit) {
        return sales.newest(serverForm, bareForm, limit);
    };
    records.salesBetween = [&sales](const QString &serverForm, const QString &bareForm,
                               const std::optional<QDate> &from, const std::optional<QDate> &to,
                               int limit) { return sales.between(serverForm, bareForm, from, to, limit); };
    records.notesOf
        = [&notes](const QString &serverForm, const QString &bareForm) { return notes.notesOf(serverForm, bareForm); };
    records.insertNote = [&notes](const QString &id, const QString &customerId, const QString &content,
                             const QString &now) { return notes.insert(id, customerId, content, now); };
    records.markNoteDeleted = [&notes](const QString &id) { return notes.markDeleted(id); };
    return records;
}
