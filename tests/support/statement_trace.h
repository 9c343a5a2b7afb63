#pragma once

#include <QString>
#include <QStringList>

namespace sql {
class Database;
}

// The statements a piece of work runs on a connection, as SQLite prepared
// them (parameters unexpanded), recorded while the trace lives.
class StatementTrace
{
public:
    explicit StatementTrace(sql::Database &db);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    const QStringList &statements() const { return m_statements; }
    // Those that read `table` ("FROM table").
    QStringList readingFrom(const QString &table) const;

private:
    sql::Database &m_db;
    QStringList m_statements;
};

// SQLite's plan of `statement`, one detail per step, joined by " | ".
QString queryPlan(sql::Database &db, const QString &statement);

// The tables a till keeps adding rows to, day after day: a statement that
// walks one of them costs more every week the till is in use.
const QStringList &growingTables();

// The steps of `statement`'s plan that visit every row of a growing table,
// or every row of one status or kind: a full scan, a walk of a whole index,
// or a search bounded only by a status, sync status or type. Empty when
// every growing table is reached by a probe, or only through an index that
// holds the rows still to be sent (a condition on the upload status that
// admits no state past "failed"): the push empties that one as it goes.
QStringList walksOfGrowingTables(sql::Database &db, const QString &statement);

// Of `statements`, those that walk a growing table, each with the steps
// that walk; empty when every one reaches its rows by a probe.
QStringList statementsThatWalk(sql::Database &db, QStringList statements);

// Of `statements`, those that look rows up by a bound key ("= ?": a list
// read compares with constants only) and still walk a growing table, each
// with the steps that walk; empty when every such lookup is a probe.
QStringList keyedLookupsThatWalk(sql::Database &db, QStringList statements);
