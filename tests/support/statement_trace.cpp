/*
 * Records the SQL that a connection runs and reads SQLite's query plans to find statements that
 * walk through growing tables. The trace collects statement texts while the object lives; the free
 * functions take such texts, ask for each plan and report steps that read a table broadly instead
 * of probing it by a key. Only the listed tables count, and partial indexes limited to unsent rows
 * are let through. Plans depend on the given database, so it needs the schema and indexes under
 * test.
 */
#include "support/statement_trace.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

StatementTrace::StatementTrace(sql::Database &db) : m_db(db)
{
    // SQLite calls this when a statement starts to run, so repeated runs add repeated entries. A
    // connection has one trace callback, so a second StatementTrace on the same database would
    // take over from the first.
    sqlite3_trace_v2(
        m_db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            // sqlite3_sql() gives the text with its placeholders, not the bound values.
            // keyedLookupsThatWalk() needs that to find "= ?".
            static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        },
        &m_statements);
}

StatementTrace::~StatementTrace()
{
    // Unhooks the callback before m_statements is destroyed, since SQLite holds its address. The
    // database must therefore outlive the trace.
    sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
}

QStringList StatementTrace::readingFrom(const QString &table) const
{
    QStringList reads;
    for (const QString &statement : m_statements) {
        // A plain text test: case counts, "DELETE FROM" matches as well as a SELECT, and a table
        // reached only through JOIN does not.
        if (statement.contains(QLatin1String("FROM ") + table))
            reads << statement;
    }
    return reads;
}

namespace {

QStringList planSteps(sql::Database &db, const QString &statement)
{
    // EXPLAIN QUERY PLAN describes the statement without running it, so no data changes and
    // placeholders can stay unbound.
    sql::Statement plan = db.prepare(("EXPLAIN QUERY PLAN " + statement).toUtf8());
    QStringList steps;
    while (plan.step() == sql::Step::Row)
        steps << plan.text(plan.columnIndex(u"detail"));
    return steps;
}

} // namespace

QString queryPlan(sql::Database &db, const QString &statement)
{
    return planSteps(db, statement).join(QLatin1String(" | "));
}

const QStringList &growingTables()
{
    // Names are compared exactly with those in the plans. Walks of a table not listed are not
    // reported, so a new table that grows has to be added.
    static const QStringList tables { QStringLiteral("attendance"), QStringLiteral("billing_session_extensions"),
        QStringLiteral("billing_sessions"), QStringLiteral("cash_register_entries"),
        QStringLiteral("commission_records"), QStringLiteral("customer_notes"), QStringLiteral("customers"),
        QStringLiteral("error_logs"), QStringLiteral("order_items"), QStringLiteral("order_revision_logs"),
        QStringLiteral("orders"), QStringLiteral("p2p_sync_events"), QStringLiteral("pending_order_completions"),
        QStringLiteral("print_queue"), QStringLiteral("shifts"), QStringLiteral("stock_history"),
        QStringLiteral("sync_event_log"), QStringLiteral("sync_queue"), QStringLiteral("sync_queue_files"),
        QStringLiteral("transaction_rest_lines"), QStringLiteral("transactions") };
    return tables;
}

namespace {

// A plan names an aliased table by its alias alone ("SCAN e"): the growing
// tables `statement` reads under an alias, by alias.
QHash<QString, QString> aliasesOfGrowingTables(const QString &statement)
{
    static const QRegularExpression aliased(QStringLiteral("(?:\\bFROM|\\bJOIN|,)\\s*(\\w+)\\s+(?:AS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    // In "FROM transactions WHERE id = ?" the pattern takes WHERE for an alias, so words that can
    // follow a table name are filtered out. "FROM transactions t" and "FROM transactions AS t"
    // both map t to transactions.
    static const QSet<QString> keywords { QStringLiteral("WHERE"), QStringLiteral("JOIN"), QStringLiteral("ON"),
        QStringLiteral("LEFT"), QStringLiteral("INNER"), QStringLiteral("CROSS"), QStringLiteral("ORDER"),
        QStringLiteral("GROUP"), QStringLiteral("LIMIT"), QStringLiteral("USING"), QStringLiteral("UNION"),
        QStringLiteral("INDEXED"), QStringLiteral("NOT"), QStringLiteral("SET"), QStringLiteral("VALUES") };
    QHash<QString, QString> aliases;
    for (auto match = aliased.globalMatch(statement); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (growingTables().contains(found.captured(1)) && !keywords.contains(found.captured(2).toUpper()))
            aliases.insert(found.captured(2), found.captured(1));
    }
    return aliases;
}

// Whether `index` holds only rows the push has still to send: its condition
// tests the upload status against the states before "synced" and nothing
// else ("sync_status IN ('pending', 'failed') OR sync_status IS NULL").
bool holdsOnlyUnsentRows(sql::Database &db, const QString &index)
{
    sql::Statement read = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?");
    read.bindAll(index);
    if (read.step() != sql::Step::Row)
        return false;
    const QString definition = read.text(0);
    read.reset();
    const qsizetype where = definition.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
    if (where < 0)
        return false;
    // 7 is the length of " WHERE ".
    QString condition = definition.mid(where + 7);
    static const QRegularExpression status(QStringLiteral("\\b(sync_)?status\\b"));
    static const QRegularExpression unsentTerms(
        QStringLiteral("\\b(sync_status|status|IN|OR|IS|NULL)\\b|'(pending|failed|pending_delete)'|[=(),\\s]"),
        QRegularExpression::CaseInsensitiveOption);
    // Removes every permitted term and accepts the index only if nothing is left. "sync_status =
    // 'synced'" leaves 'synced', and "IS NOT NULL" leaves NOT, so both are refused. The status
    // test must come first, because remove() changes the condition.
    return condition.contains(status) && condition.remove(unsentTerms).isEmpty();
}

} // namespace

QStringList walksOfGrowingTables(sql::Database &db, const QString &statement)
{
    const QHash<QString, QString> aliases = aliasesOfGrowingTables(statement);
    // "SCAN t", "SCAN t USING INDEX i", "SEARCH t USING INDEX i (a=? AND b>?)";
    // a table may carry an alias ("t AS s").
    static const QRegularExpression step(
        QStringLiteral("^(SCAN|SEARCH) (\\w+)(?: AS \\w+)?(?: USING .*?INDEX (\\S+)(?: \\((.*)\\))?)?"));
    // Columns with few distinct values: a search on these alone can still read a large share of
    // the table, so it counts as a walk.
    static const QSet<QString> kinds { QStringLiteral("status"), QStringLiteral("sync_status"),
        QStringLiteral("synced"), QStringLiteral("type") };
    QStringList walks;
    for (const QString &detail : planSteps(db, statement)) {
        const QRegularExpressionMatch match = step.match(detail);
        if (!match.hasMatch())
            continue;
        const QString table = aliases.value(match.captured(2), match.captured(2));
        if (!growingTables().contains(table))
            continue;
        // Comes before the scan test, because even a full scan of such an index reads only the
        // rows still to be sent.
        if (!match.captured(3).isEmpty() && holdsOnlyUnsentRows(db, match.captured(3)))
            continue;
        // An automatic index is built from a scan of the whole table.
        if (match.captured(1) == QLatin1String("SCAN") || detail.contains(QLatin1String("AUTOMATIC"))) {
            walks << detail;
            continue;
        }
        bool keyed = false;
        // One column outside kinds is enough: "(status=? AND createdAt>?)" is keyed through
        // createdAt, while "(status=?)" is reported. Each term is cut at its first =, < or >, so
        // "createdAt>?" gives createdAt.
        for (const QString &term : match.captured(4).split(QLatin1String(" AND "), Qt::SkipEmptyParts)) {
            const QString column = term.section(QRegularExpression(QStringLiteral("[=<>]")), 0, 0).trimmed();
            keyed = keyed || !kinds.contains(column);
        }
        // A rowid or primary key search ("USING INTEGER PRIMARY KEY (rowid=?)")
        // has no index name and is a probe.
        if (!keyed && !detail.contains(QLatin1String("PRIMARY KEY")))
            walks << detail;
    }
    return walks;
}

QStringList statementsThatWalk(sql::Database &db, QStringList statements)
{
    // A trace repeats a statement for every run; one plan for each distinct text is enough. An
    // empty result means that no walk was found.
    statements.removeDuplicates();
    QStringList walks;
    for (const QString &statement : std::as_const(statements)) {
        if (const QStringList found = walksOfGrowingTables(db, statement); !found.isEmpty())
            walks << statement + QLatin1String("\n    ") + found.join(QLatin1String(" | "));
    }
    return walks;
}

QStringList keyedLookupsThatWalk(sql::Database &db, QStringList statements)
{
    // Also matches ">= ?" and "<= ?". Statements without such a term, such as a listing of a whole
    // table, are left out before the plans are read.
    static const QRegularExpression boundKey(QStringLiteral("=\\s*\\?"));
    statements.removeIf([](const QString &statement) { return !statement.contains(boundKey); });
    return statementsThatWalk(db, std::move(statements));
}
