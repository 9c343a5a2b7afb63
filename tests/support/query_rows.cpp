/*
 * Runs a query and flattens its rows into text lines, in the order they arrive; a query without
 * rows gives an empty list.
 */
#include "support/query_rows.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

QStringList queryRows(sql::Database &db, const QByteArray &query)
{
    QStringList out;
    auto read = db.prepare(query);
    while (read.step() == sql::Step::Row) {
        QStringList cells;
        for (int column = 0; column < read.columnCount(); ++column)
            cells.append(read.isNull(column) ? QStringLiteral("<null>") : read.text(column));
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}
