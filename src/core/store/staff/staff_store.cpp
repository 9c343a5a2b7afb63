/*
 * Reads and writes the users table and puts "employee" items into sync_queue. The single-statement
 * methods ask LocalDatabase for the connection at the start of each call and answer its last error
 * when there is none; deleteEmployee and replaceFromCloud get it from inTransaction instead.
 * insertEmployee and updateEmployee touch only users, so a change that should reach the cloud also
 * needs queueEmployeeUpload, whereas deleteEmployee queues its own payload. replaceFromCloud
 * brings data the other way and queues nothing.
 */
#include "store/staff/staff_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/row_list.h"
#include "store/sql/statement.h"
#include "store/sync/server_id_reconciler.h"
#include "utils/iso_time.h"
#include "utils/new_id.h"

#include <QSet>

StaffStore::StaffStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<User>> StaffStore::users() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement query = db->prepare("SELECT id, name, email, role, pin FROM users ORDER BY name ASC");
    QList<User> users;
    for (;;) {
        const sql::Step step = query.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Error { query.errorText() };
        // Columns 0, 1 and 3 are id, name and role. One row lacking any of them fails the whole
        // read, so the caller never gets a list that is silently short.
        if (query.isNull(0) || query.isNull(1) || query.isNull(3))
            return Error { QStringLiteral("a row without id, name or role") };
        User user;
        user.id = query.text(0);
        user.name = query.text(1);
        // A missing e-mail is allowed and read as a null string.
        user.email = query.isNull(2) ? QString() : query.text(2);
        user.role = query.text(3);
        user.pin = query.optText(4);
        users.append(std::move(user));
    }
    return users;
}

Result<QList<EmployeeRecord>> StaffStore::employeeRows() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement select = db->prepare("SELECT id, name, email, phone, role, pin, nip, photoPath, photoUrl FROM users "
                                        "ORDER BY name ASC");
    return sql::rowList<EmployeeRecord>(select, [](const sql::Statement &row) {
        // Filled by position: the order of the nine columns in the SELECT has to match the order
        // of these values.
        return EmployeeRecord { row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.optText(5),
            row.text(6), row.text(7), row.text(8) };
    });
}

Result<void> StaffStore::insertEmployee(const EmployeeInput &employee)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db
        ->prepare("INSERT INTO users (id, name, email, phone, role, pin, nip, photoPath) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(employee.id, employee.name, employee.email, employee.phone, employee.role, employee.pin, employee.nip,
            employee.photoPath)
        .exec();
}

Result<void> StaffStore::updateEmployee(const EmployeeInput &employee)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The id is bound last because its placeholder stands in the WHERE clause. The number of
    // changed rows is not looked at, so an unknown id is not reported.
    return db->prepare("UPDATE users SET name = ?, phone = ?, role = ?, pin = ?, photoPath = ? WHERE id = ?")
        .bindAll(employee.name, employee.phone, employee.role, employee.pin, employee.photoPath, employee.id)
        .exec();
}

Result<void> StaffStore::queueEmployeeUpload(const QString &payload)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The queue row gets an id of its own, so several changes of one employee can wait side by
    // side.
    return db
        ->prepare("INSERT INTO sync_queue (id, type, payload, status, createdAt) "
                  "VALUES (?, 'employee', ?, 'pending', ?)")
        .bindAll(newId(), payload, IsoTime::nowLocalIso())
        .exec();
}

Result<void> StaffStore::deleteEmployee(const QString &id, const QString &payload)
{
    // Both or neither: a row gone locally but never queued would stay in the cloud.
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // Deleting an id that has no row is no SQL error, so the payload is still queued.
        const Result<void> removed = db.prepare("DELETE FROM users WHERE id = ?").bindAll(id).exec();
        if (!removed)
            return removed;
        return db
            .prepare("INSERT INTO sync_queue (id, type, payload, status, createdAt) "
                     "VALUES (?, 'employee', ?, 'pending', ?)")
            .bindAll(newId(), payload, IsoTime::nowLocalIso())
            .exec();
    });
}

Result<void> StaffStore::replaceFromCloud(const QList<CloudEmployee> &employees, const QSet<QString> &serverIds)
{
    // One transaction: a write that fails half-way puts back every employee
    // the reconciliation removed, so nobody is locked out of the till.
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // Runs before the list is written, so it judges only the rows that were already there. The
        // count of removed rows is not needed; only a failure is passed on.
        const Result<int> removed = ServerIdReconciler::reconcile(db, "users", serverIds, true);
        if (!removed)
            return Result<void>::failure(removed.errorMessage());

        for (const CloudEmployee &employee : employees) {
            // REPLACE drops the old row and inserts a new one, so nothing carries over: phone and
            // nip end up NULL even where the till had values.
            const Result<void> written
                = db.prepare("INSERT OR REPLACE INTO users (id, name, email, phone, role, pin, nip, photoPath, "
                             "photoUrl) VALUES (?, ?, ?, NULL, ?, ?, NULL, ?, ?)")
                      .bindAll(employee.id, employee.name, employee.email, employee.role, employee.pin,
                          employee.photoPath, employee.photoUrl)
                      .exec();
            if (!written)
                return written;
        }
        return {};
    });
}
