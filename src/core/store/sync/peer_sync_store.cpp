/*
 * Stores what syncing between devices needs: the "default" row of p2p_local_state with role and
 * last sequence number, and the events of this device and its peers in p2p_sync_events.
 * appendLocalEvent gives local events their number, while insertPeerEvent keeps the number the row
 * brings. ensureLocalState has to run first, because setRole and the counter update only change an
 * existing row. The reads take a missing row as an answer, not as an error.
 */
#include "store/sync/peer_sync_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

namespace {

// Answered for a missing row, a NULL and an empty role alike. It must stay the same word that
// ensureLocalState writes, so callers meet one spelling for "no role".
const QString kStoredNoRole = QStringLiteral("unknown");

} // namespace

PeerSyncStore::PeerSyncStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> PeerSyncStore::ensureLocalState(const QString &deviceId)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // An existing row is left as it is, so repeated calls are harmless: role and counter survive,
    // and a different `deviceId` is not taken over. Setting lastLocalSeq back to 0 would hand out
    // used numbers again.
    return (*db)
        ->prepare("INSERT OR IGNORE INTO p2p_local_state (id, deviceId, role, lastLocalSeq, p2pEnabled) "
                  "VALUES ('default', ?, 'unknown', 0, 0)")
        .bindAll(deviceId)
        .exec();
}

Result<QString> PeerSyncStore::role()
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare("SELECT role FROM p2p_local_state WHERE id = 'default'");
    switch (statement.step()) {
    case sql::Step::Row:
        return statement.isNull(0) || statement.text(0).isEmpty() ? kStoredNoRole : statement.text(0);
    case sql::Step::Done:
        return kStoredNoRole;
    case sql::Step::Error:
        break;
    }
    return Result<QString>::failure(statement.errorText());
}

Result<void> PeerSyncStore::setRole(const QString &role)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    return (*db)->prepare("UPDATE p2p_local_state SET role = ? WHERE id = 'default'").bindAll(role).exec();
}

Result<qint64> PeerSyncStore::lastLocalSeq()
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare("SELECT lastLocalSeq FROM p2p_local_state WHERE id = 'default'");
    switch (statement.step()) {
    case sql::Step::Row:
        return static_cast<qint64>(statement.int64(0));
    case sql::Step::Done:
        // 0 stands for no local event yet; the first one gets number 1.
        return qint64(0);
    case sql::Step::Error:
        break;
    }
    return Result<qint64>::failure(statement.errorText());
}

Result<qint64> PeerSyncStore::appendLocalEvent(const EventRow &row)
{
    // Reading the counter, raising it and storing the event form one unit. With 41 stored, the
    // event gets 42; if its insert fails, the counter goes back to 41, so no number is skipped.
    return m_database.inTransaction([&](sql::Database &db) -> Result<qint64> {
        sql::Statement read = db.prepare("SELECT lastLocalSeq FROM p2p_local_state WHERE id = 'default'");
        qint64 last = 0;
        switch (read.step()) {
        case sql::Step::Row:
            last = read.int64(0);
            break;
        case sql::Step::Done:
            break;
        case sql::Step::Error:
            return Result<qint64>::failure(read.errorText());
        }
        // The SELECT stopped at its first row, so it is ended here before the same row is updated.
        read.reset();
        const qint64 next = last + 1;
        auto done = db.prepare("UPDATE p2p_local_state SET lastLocalSeq = ? WHERE id = 'default'").bindAll(next).exec();
        // Binds `next`, not row.localSeq: whatever number the caller put in the row is ignored.
        // Runs only when the counter was raised.
        if (done)
            done = db.prepare("INSERT INTO p2p_sync_events (id, deviceId, localSeq, eventType, payload, createdAt, "
                              "appliedAt, origin) VALUES (?, ?, ?, ?, ?, ?, ?, 'local')")
                       .bindAll(row.id, row.deviceId, next, row.eventType, row.payload, row.createdAt, row.appliedAt)
                       .exec();
        if (!done)
            return done.error();
        return next;
    });
}

Result<bool> PeerSyncStore::hasProcessed(const QString &deviceId, qint64 localSeq)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // Matches on the sender and its number, where hasEvent matches on the event id. The origin is
    // not filtered, so this device's own events count too.
    sql::Statement statement
        = (*db)->prepare("SELECT 1 FROM p2p_sync_events WHERE deviceId = ? AND localSeq = ? LIMIT 1");
    statement.bindAll(deviceId, localSeq);
    switch (statement.step()) {
    case sql::Step::Row:
        return true;
    case sql::Step::Done:
        return false;
    case sql::Step::Error:
        break;
    }
    return Result<bool>::failure(statement.errorText());
}

Result<bool> PeerSyncStore::hasEvent(const QString &eventId)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare("SELECT 1 FROM p2p_sync_events WHERE id = ? LIMIT 1");
    statement.bindAll(eventId);
    switch (statement.step()) {
    case sql::Step::Row:
        return true;
    case sql::Step::Done:
        return false;
    case sql::Step::Error:
        break;
    }
    return Result<bool>::failure(statement.errorText());
}

Result<bool> PeerSyncStore::insertPeerEvent(const EventRow &row)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // OR IGNORE makes a repeated delivery a quiet no-op: the first arrival answers true, the
    // second false. SQLite also skips a row that breaks a NOT NULL or CHECK rule this way, so
    // false means "not stored now" and not strictly "seen before".
    auto done
        = (*db)
              ->prepare("INSERT OR IGNORE INTO p2p_sync_events (id, deviceId, localSeq, eventType, payload, "
                        "createdAt, appliedAt, origin) VALUES (?, ?, ?, ?, ?, ?, ?, 'peer')")
              .bindAll(row.id, row.deviceId, row.localSeq, row.eventType, row.payload, row.createdAt, row.appliedAt)
              .exec();
    if (!done)
        return done.error();
    return (*db)->changes() > 0;
}

Result<QList<PeerRecord>> PeerSyncStore::knownPeers()
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // Leaves out this device's own entry. SQLite sorts NULL lowest, so peers without a lastSeenAt
    // come last.
    sql::Statement read = (*db)->prepare("SELECT deviceId, deviceName, lastKnownIp, lastKnownPort, role, lastSeenAt "
                                         "FROM p2p_peers WHERE isSelf = 0 ORDER BY lastSeenAt DESC");
    QList<PeerRecord> peers;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        PeerRecord peer;
        peer.deviceId = read.text(0);
        peer.deviceName = read.optText(1);
        peer.lastKnownIp = read.optText(2).value_or(QString());
        // A NULL port leaves the default of PeerRecord in place.
        if (const std::optional<int64_t> port = read.optInt64(3))
            peer.lastKnownPort = int(*port);
        peer.role = read.text(4);
        peer.lastSeenAt = read.optText(5);
        peers.append(std::move(peer));
    }
    // An error part-way discards the peers read so far, so the caller never takes a partial list
    // for the full one.
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return peers;
}

Result<QString> PeerSyncStore::outletSyncMode()
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare("SELECT p2pSyncMode FROM outlet_settings WHERE id = 'default'");
    switch (statement.step()) {
    case sql::Step::Row:
        // A NULL mode and a missing settings row both mean "off", so peer sync has to be switched
        // on explicitly.
        return statement.isNull(0) ? QStringLiteral("off") : statement.text(0);
    case sql::Step::Done:
        return QStringLiteral("off");
    case sql::Step::Error:
        break;
    }
    return Result<QString>::failure(statement.errorText());
}

Result<std::optional<Product>> PeerSyncStore::product(const QString &productId)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // The LEFT JOIN keeps a product whose category is missing, only without a category name. An
    // inner join would answer as if the product did not exist.
    sql::Statement statement
        = (*db)->prepare("SELECT p.id, p.name, p.categoryId, c.name, p.price, p.costPrice FROM products p "
                         "LEFT JOIN categories c ON c.id = p.categoryId WHERE p.id = ? LIMIT 1");
    statement.bindAll(productId);
    switch (statement.step()) {
    case sql::Step::Row: {
        // SQLite can hold other types in a text column, so a row whose id is not text is refused
        // as an error and not reported as "not found".
        if (!statement.isText(0))
            return Result<std::optional<Product>>::failure(QStringLiteral("baris produk tanpa id teks"));
        Product found;
        found.id = statement.text(0);
        found.name = statement.text(1);
        found.categoryId = statement.text(2);
        found.categoryName = statement.optText(3);
        // A NULL price or cost price counts as 0.
        found.price = statement.optReal(4).value_or(0);
        found.costPrice = statement.optReal(5).value_or(0);
        return std::optional<Product>(found);
    }
    case sql::Step::Done:
        return std::optional<Product>();
    case sql::Step::Error:
        break;
    }
    return Result<std::optional<Product>>::failure(statement.errorText());
}

Result<std::optional<PeerSyncStore::JournalLine>> PeerSyncStore::journalLine(const QString &itemId)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // The quantity is what is left of the line: 5 ordered with cancelled child rows of 2 and 1
    // gives 2. COALESCE is needed because SUM over no rows is NULL, which would turn the whole
    // difference into NULL. A line that is not active is answered as nullopt.
    sql::Statement statement = (*db)->prepare(
        "SELECT l.orderId, l.qty - COALESCE((SELECT SUM(c.qty) FROM order_items c WHERE c.parentItemId = l.id "
        "AND c.status = 'cancelled'), 0), l.extraIds FROM order_items l WHERE l.id = ? AND l.status = 'active'");
    statement.bindAll(itemId);
    switch (statement.step()) {
    case sql::Step::Row: {
        JournalLine line { statement.text(0), statement.real(1), std::nullopt };
        // Three outcomes: NULL leaves extraIds as nullopt, text that is no JSON array gives an
        // empty list, and an array gives its strings in order. Entries of another type are
        // skipped, so ["a", 3, "b"] becomes a, b.
        if (!statement.isNull(2)) {
            const Result<OrderedJson> ids = JsonUtil::parse(statement.text(2).toUtf8());
            QStringList list;
            if (ids && ids->is_array()) {
                for (const OrderedJson &id : *ids) {
                    if (id.is_string())
                        list.append(JsonUtil::fromStd(id.get<std::string>()));
                }
            }
            line.extraIds = list;
        }
        return std::optional<JournalLine>(line);
    }
    case sql::Step::Done:
        return std::optional<JournalLine>();
    case sql::Step::Error:
        break;
    }
    return Result<std::optional<JournalLine>>::failure(statement.errorText());
}
