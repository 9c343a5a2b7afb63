/*
 * Fills a table with 2000 rows through the app's own database class, notes where its root page
 * lies, and overwrites that page's first 512 bytes by plain file access once the database object
 * has left its scope.
 */
#include "support/damaged_database.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QFile>

namespace {

qint64 numberOf(sql::Database &db, const QByteArray &sqlText)
{
    sql::Statement statement = db.prepare(sqlText);
    return statement.step() == sql::Step::Row ? statement.text(0).toLongLong() : 0;
}

} // namespace

bool DamagedDatabase::write(const QString &path)
{
    qint64 offset = 0;
    {
        LocalDatabase base(path);
        sql::Database *db = base.database();
        if (!db
            || !db->execScript("CREATE TABLE filler (x TEXT);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                               "INSERT INTO filler SELECT printf('%0200d', i) FROM n;"))
            return false;
        // Pages count from 1: root page 5 with 4096-byte pages starts at 4 * 4096 = 16384. A
        // lookup that yields 0 makes the offset zero or negative, which the last check turns into
        // false.
        offset = (numberOf(*db, "SELECT rootpage FROM sqlite_master WHERE name = 'filler'") - 1)
            * numberOf(*db, "PRAGMA page_size");
    }
    QFile file(path);
    return offset > 0 && file.open(QIODevice::ReadWrite) && file.seek(offset)
        && file.write(QByteArray(512, '\xff')) == 512;
}
