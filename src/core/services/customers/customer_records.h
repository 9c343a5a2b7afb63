#pragma once

#include "models/customer_note_record.h"
#include "models/customer_sale_record.h"
#include "utils/result.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What the customer dialogs read and write on this till: a customer's stored
// sales and the notes kept about them. A customer's records may carry its
// "srv_" id or the bare server id, so reads take both forms. The dialogs see
// this interface only, so they need neither the database nor the stores
// behind it.
class CustomerRecords
{
public:
    virtual ~CustomerRecords() = default;

    // The newest `limit` sales of the customer.
    virtual Result<QList<CustomerSaleRecord>> newestSales(const QString &serverForm, const QString &bareForm, int limit)
        = 0;
    // The newest `limit` sales whose day lies within the given days.
    virtual Result<QList<CustomerSaleRecord>> salesBetween(const QString &serverForm, const QString &bareForm,
        const std::optional<QDate> &from, const std::optional<QDate> &to, int limit)
        = 0;
    // The notes not waiting for their deletion upload, newest update first.
    virtual Result<QList<CustomerNoteRecord>> notesOf(const QString &serverForm, const QString &bareForm) = 0;
    virtual Result<void> insertNote(
        const QString &id, const QString &customerId, const QString &content, const QString &now)
        = 0;
    virtual Result<void> markNoteDeleted(const QString &id) = 0;
};
