#pragma once

#include <QByteArray>
#include <QStringList>

namespace sql {
class Database;
}

// The rows of a query as "a|b|c" lines, NULL shown as "<null>", so a test
// compares whole table contents in one QCOMPARE.
QStringList queryRows(sql::Database &db, const QByteArray &query);
