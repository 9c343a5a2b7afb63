#pragma once

#include <QByteArray>

namespace sql {
class Database;
}

// Refuses one write with a trigger for as long as it lives, as a full disk
// would refuse it. A fault counted by statements hits whichever statement
// comes next, and on a screen that may be a read or the write of a
// background pull or reload; the trigger fails exactly the write the test
// means, however many other statements run meanwhile.
class RefusedWrite
{
public:
    // `event` is what the trigger fires before, e.g.
    // "INSERT ON transactions WHEN NEW.id = 's1'".
    RefusedWrite(sql::Database &db, const QByteArray &event);
    ~RefusedWrite();
    RefusedWrite(const RefusedWrite &) = delete;
    RefusedWrite &operator=(const RefusedWrite &) = delete;

    // False when the trigger could not be created.
    bool armed() const { return m_armed; }
    // The write goes through again.
    bool lift();

private:
    sql::Database &m_db;
    QByteArray m_name;
    bool m_armed = false;
};
