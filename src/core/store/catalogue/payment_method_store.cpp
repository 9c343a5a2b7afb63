/*
 * Reads payment methods in two ways: the active non-cash ones to offer, and the names of all that
 * have an id, to label payments already made. Both go through eachMethodRow, which steps the
 * statement while a lambda collects the rows. activeNonCash takes its connection from
 * LocalDatabase, while namesOn uses the one its caller passes in.
 */
#include "store/catalogue/payment_method_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace {

// Hands each row to `take`; a failed step ends the read with its error.
template <typename Take> Result<void> eachMethodRow(sql::Statement &rows, Take take)
{
    for (;;) {
        const sql::Step step = rows.step();
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
        if (step == sql::Step::Done)
            return {};
        take(rows);
    }
}

} // namespace

PaymentMethodStore::PaymentMethodStore(LocalDatabase &database) : m_database(database)
{ }

// Rows whose type is NULL are left out along with cash, because in SQL NULL != 'cash' is not true.
Result<QList<PaymentMethodStore::Method>> PaymentMethodStore::activeNonCash() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement rows = db->prepare(
        "SELECT id, name, type FROM payment_methods WHERE isActive = 1 AND type != 'cash' ORDER BY rowid");
    if (!rows.isValid())
        return Error { rows.errorText() };
    QList<Method> methods;
    const Result<void> read = eachMethodRow(rows, [&methods](const sql::Statement &row) {
        methods.append({ row.optText(0).value_or(QString()), row.optText(1).value_or(QString()),
            row.optText(2).value_or(QString()) });
    });
    if (!read)
        return read.error();
    return methods;
}

Result<PaymentMethodNames> PaymentMethodStore::namesOn(sql::Database &db)
{
    // The NOT NULL filter lets the lambda read the id without a null check.
    sql::Statement rows = db.prepare("SELECT id, name FROM payment_methods WHERE id IS NOT NULL ORDER BY rowid");
    QHash<QString, QString> names;
    const Result<void> read = eachMethodRow(rows, [&names](const sql::Statement &row) {
        const QString id = row.text(0);
        // insert would replace an earlier value, so this check makes the first stored row win when
        // an id occurs twice.
        if (!names.contains(id))
            names.insert(id, row.optText(1).value_or(QString()));
    });
    if (!read)
        return read.error();
    return PaymentMethodNames(std::move(names));
}
