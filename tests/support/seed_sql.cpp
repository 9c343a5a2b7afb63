/*
 * Prepares, binds and runs one statement on the test's own database connection.
 */
#include "support/seed_sql.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QTest>

void SeedSql::exec(LocalDatabase &database, const QByteArray &sqlText, const QVariantList &values)
{
    sql::Statement statement = database.database()->prepare(sqlText);
    // The list counts from 0, statement parameters from 1.
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    const Result<void> done = statement.exec();
    if (!done)
        QFAIL(qPrintable(done.errorMessage()));
}
