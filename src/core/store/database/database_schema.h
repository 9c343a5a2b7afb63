#pragma once

#include <QByteArray>
#include <QList>

// The create statements of every table the till keeps, each in the form a
// new file gets it. Columns that an upgrade step appends later are left out
// here, so that a new file and an upgraded file end with their columns in the
// same order.
class DatabaseSchema
{
public:
    // "CREATE TABLE [IF NOT EXISTS] <table> (...)"; an empty text for a name
    // the schema does not know.
    static QByteArray createTable(const char *table, bool ifNotExists = true);
    static QList<QByteArray> tableNames();
    // "CREATE INDEX IF NOT EXISTS ..." of each index that holds only the
    // rows a table has still to send to the cloud.
    static QList<QByteArray> unsentRowIndexes();
};
