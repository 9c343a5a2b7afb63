/*
 * Reads and writes the billing tables through the till's database, asking for the connection in
 * each method so that none is held across a wipe. A session is inserted, turns from "running" to
 * "habis" through markHabis, goes back to "running" through extend, and leaves openSessions once
 * endSession sets "ended". Methods that change two things, extend and savePairing, do so inside
 * one transaction; the others are single statements. Times are written as local ISO text, and the
 * sorting by time relies on that.
 */
#include "store/outlet/billing_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/row_list.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"
#include "utils/log.h"

BillingStore::BillingStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<BillingUnit>> BillingStore::units()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    Result<QList<QVariantMap>> rows
        = db->prepare("SELECT id, name FROM billing_units ORDER BY name ASC").fetchAllMaps();
    if (!rows)
        return rows.error();
    QList<BillingUnit> units;
    units.reserve(rows->size());
    for (const QVariantMap &row : *rows)
        units.append(BillingUnit::fromMap(row));
    return units;
}

// Sessions come in no particular order, as the query names none.
Result<QList<BillingSession>> BillingStore::openSessions()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    Result<QList<QVariantMap>> rows
        = db->prepare("SELECT * FROM billing_sessions WHERE status IN ('running', 'habis')").fetchAllMaps();
    if (!rows)
        return rows.error();
    QList<BillingSession> sessions;
    for (const QVariantMap &row : *rows) {
        Result<BillingSession> session = BillingSession::fromMap(row);
        if (!session) {
            QIV_WARN("Billing") << "Sesi tidak terbaca dilewati:" << row.value(QStringLiteral("id")).toString()
                                << session.errorMessage();
            continue;
        }
        sessions.append(std::move(session).value());
    }
    return sessions;
}

// Three outcomes: an empty optional when no row has this id, an error when the query fails, and
// also an error when the row cannot be read as a session, where openSessions would skip it.
Result<std::optional<BillingSession>> BillingStore::session(const QString &sessionId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    Result<QList<QVariantMap>> rows
        = db->prepare("SELECT * FROM billing_sessions WHERE id = ? LIMIT 1").bindAll(sessionId).fetchAllMaps();
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<BillingSession>();
    Result<BillingSession> session = BillingSession::fromMap(rows->first());
    if (!session)
        return session.error();
    return std::optional<BillingSession>(std::move(session).value());
}

// A plain INSERT, so a session already stored is never overwritten. The 15 values are bound by
// position and must stay in the order of the column list.
Result<void> BillingStore::insertSession(const BillingSession &session)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // toMap supplies the column values except productName, which is taken from the session itself
    // so that a null name is stored as an empty string.
    const QVariantMap row = session.toMap();
    return db
        ->prepare("INSERT INTO billing_sessions (id, unitId, productId, productName, hourlyRate, orderId, "
                  "customerId, customerName, mode, durationSeconds, startedAt, endedAt, status, finalAmount, "
                  "cashierName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(row.value(QStringLiteral("id")), row.value(QStringLiteral("unitId")),
            row.value(QStringLiteral("productId")),
            session.productName.isNull() ? QStringLiteral("") : session.productName,
            row.value(QStringLiteral("hourlyRate")), row.value(QStringLiteral("orderId")),
            row.value(QStringLiteral("customerId")), row.value(QStringLiteral("customerName")),
            row.value(QStringLiteral("mode")), row.value(QStringLiteral("durationSeconds")),
            row.value(QStringLiteral("startedAt")), row.value(QStringLiteral("endedAt")),
            row.value(QStringLiteral("status")), row.value(QStringLiteral("finalAmount")),
            row.value(QStringLiteral("cashierName")))
        .exec();
}

// The status test sits in the UPDATE itself, so a late call cannot bring an ended session back to
// "habis". The result carries no row count: a caller cannot tell whether a row changed.
Result<void> BillingStore::markHabis(const QString &sessionId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("UPDATE billing_sessions SET status = 'habis' WHERE id = ? AND status = 'running'")
        .bindAll(sessionId)
        .exec();
}

// durationSeconds is the new total and addedSeconds only the extra part; the caller works out
// both. Extending a 3600 second package by half an hour passes 5400 and 1800: the session row gets
// 5400, the extension row 1800.
Result<void> BillingStore::extend(const QString &sessionId, qint64 durationSeconds, const QString &extensionId,
    qint64 addedSeconds, const QDateTime &extendedAt, const QString &cashierName)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // Setting the status back to "running" is what lets markHabis act again when the longer
        // package runs out. An error returned from here undoes the whole extension.
        if (Result<void> updated
            = db.prepare("UPDATE billing_sessions SET durationSeconds = ?, status = 'running' WHERE id = ?")
                  .bindAll(durationSeconds, sessionId)
                  .exec();
            !updated)
            return updated;
        // transactionId is written as NULL, so the extension row names no sale.
        return db
            .prepare("INSERT INTO billing_session_extensions (id, sessionId, extendedDurationSeconds, extendedAt, "
                     "transactionId, cashierName) VALUES (?, ?, ?, ?, NULL, ?)")
            .bindAll(extensionId, sessionId, addedSeconds, IsoTime::toLocalIso(extendedAt), cashierName)
            .exec();
    });
}

Result<QList<BillingExtensionRecord>> BillingStore::extensions(const QString &sessionId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The columns are read by position below, so the SELECT list and the indexes 0 to 4 must
    // change together. The cashier name is the one field read as optional.
    sql::Statement select = db->prepare("SELECT id, sessionId, extendedDurationSeconds, extendedAt, cashierName "
                                        "FROM billing_session_extensions WHERE sessionId = ? ORDER BY extendedAt ASC");
    select.bindAll(sessionId);
    return sql::rowList<BillingExtensionRecord>(select, [](const sql::Statement &row) {
        return BillingExtensionRecord { row.text(0), row.text(1), row.int64(2), IsoTime::parse(row.text(3)),
            row.optText(4) };
    });
}

// Changes only the unit on the session row; its start, length and status stay, so the time already
// played moves along with it.
Result<void> BillingStore::moveUnit(const QString &sessionId, const QString &unitId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("UPDATE billing_sessions SET unitId = ? WHERE id = ?").bindAll(unitId, sessionId).exec();
}

// Replaces whatever order the session was linked to before.
Result<void> BillingStore::linkOrder(const QString &sessionId, const QString &orderId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("UPDATE billing_sessions SET orderId = ? WHERE id = ?").bindAll(orderId, sessionId).exec();
}

// orderId is written whatever it holds, so a link made by linkOrder survives only when the caller
// passes that order again.
Result<void> BillingStore::endSession(
    const QString &sessionId, const std::optional<QString> &orderId, double finalAmount, const QDateTime &endedAt)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db
        ->prepare("UPDATE billing_sessions SET status = 'ended', endedAt = ?, orderId = ?, finalAmount = ? "
                  "WHERE id = ?")
        .bindAll(IsoTime::toLocalIso(endedAt), orderId, finalAmount, sessionId)
        .exec();
}

// Products that are not marked available are left out. A product without a default duration keeps
// an empty optional instead of 0, so the two stay distinguishable.
Result<QList<BillingProductRecord>> BillingStore::billingProducts()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement select = db->prepare("SELECT id, name, hourlyRate, defaultDurationMinutes FROM products "
                                        "WHERE isBilling = 1 AND isAvailable = 1 ORDER BY name ASC");
    return sql::rowList<BillingProductRecord>(select, [](const sql::Statement &row) {
        return BillingProductRecord { row.text(0), row.text(1), row.real(2), row.optInt64(3) };
    });
}

// The id joins device name and ip, so a device announcing itself again from the same ip refreshes
// its row, while a new ip adds a second one. Saving and trimming share a transaction, so the table
// is never left above the limit.
Result<void> BillingStore::savePairing(const QString &deviceName, const QString &ip, const QDateTime &pairedAt)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        if (Result<void> saved
            = db.prepare("INSERT OR REPLACE INTO billing_tv_pairings (id, deviceName, ip, pairedAt) "
                         "VALUES (?, ?, ?, ?)")
                  .bindAll(deviceName + QLatin1Char('-') + ip, deviceName, ip, IsoTime::toLocalIso(pairedAt))
                  .exec();
            !saved)
            return saved;
        // With 200 rows stored, a new device makes 201 and the one with the oldest pairedAt goes.
        // For equal times the higher rowid wins, which favours the row inserted later.
        return db
            .prepare("DELETE FROM billing_tv_pairings WHERE id NOT IN "
                     "(SELECT id FROM billing_tv_pairings ORDER BY pairedAt DESC, rowid DESC LIMIT ?)")
            .bindAll(kMaxPairings)
            .exec();
    });
}

// Oldest first, the reverse of the order used for trimming; the id settles equal times so the list
// keeps a stable order. Rows are handed out as plain maps with every column.
Result<QList<QVariantMap>> BillingStore::pairings()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("SELECT * FROM billing_tv_pairings ORDER BY pairedAt ASC, id ASC").fetchAllMaps();
}
