#include "store/catalogue/payment_method_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

PaymentMethodStore::PaymentMethodStore(LocalDatabase &database) : m_database(database)
{ }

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
    for (;;) {
        const sql::Step step = rows.step();
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
        if (step == sql::Step::Done)
            break;
        methods.append({ rows.optText(0).value_or(QString()), rows.optText(1).value_or(QString()),
            rows.optText(2).value_or(QString()) });
    }
    return methods;
}
