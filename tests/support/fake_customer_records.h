#pragma once

#include "services/customers/customer_records.h"

#include <QStringList>

// Customer sales and notes held in memory, for screen tests that need no
// database. Sales and notes belong to the customer whose two id forms are
// asked for; `failure`, when set, makes every call fail with that text.
class FakeCustomerRecords : public CustomerRecords
{
public:
    // Newest first, as the store hands them out.
    QList<CustomerSaleRecord> sales;
    QList<CustomerNoteRecord> notes;
    std::optional<QString> failure;
    // "sales <server> <bare> <limit>", "between <from> <to> <limit>" (an open
    // end as "-"), "notes <server> <bare>", "insert <id>", "delete <id>".
    QStringList calls;

    Result<QList<CustomerSaleRecord>> newestSales(
        const QString &serverForm, const QString &bareForm, int limit) override;
    Result<QList<CustomerSaleRecord>> salesBetween(const QString &serverForm, const QString &bareForm,
        const std::optional<QDate> &from, const std::optional<QDate> &to, int limit) override;
    Result<QList<CustomerNoteRecord>> notesOf(const QString &serverForm, const QString &bareForm) override;
    Result<void> insertNote(
        const QString &id, const QString &customerId, const QString &content, const QString &now) override;
    Result<void> markNoteDeleted(const QString &id) override;
};
