#pragma once

#include "utils/result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class CustomerNoteStore;
class CustomerSalesStore;

// What the customer dialogs read and write on this till: a customer's stored
// sales and the notes kept about them. The dialogs see these calls only, so
// they need neither the database nor the stores behind it.
struct CustomerRecords
{
    // The newest `limit` sales of the customer (both forms of its id).
    std::function<Result<QList<QVariantMap>>(const QString &serverForm, const QString &bareForm, int limit)>
        newestSales;
    // The newest `limit` sales whose day lies within the given days.
    std::function<Result<QList<QVariantMap>>(const QString &serverForm, const QString &bareForm,
        const std::optional<QDate> &from, const std::optional<QDate> &to, int limit)>
        salesBetween;
    std::function<Result<QList<QVariantMap>>(const QString &serverForm, const QString &bareForm)> notesOf;
    std::function<Result<void>(
        const QString &id, const QString &customerId, const QString &content, const QString &now)>
        insertNote;
    std::function<Result<void>(const QString &id)> markNoteDeleted;

    // The calls served by the two stores, which must outlive the result.
    static CustomerRecords over(CustomerSalesStore &sales, CustomerNoteStore &notes);
};
