/*
 * Creates the refusing trigger on construction and drops it at lift() or destruction, whichever
 * comes first.
 */
#include "support/refused_write.h"

#include "store/sql/database.h"

RefusedWrite::RefusedWrite(sql::Database &db, const QByteArray &event)
    : m_db(db), m_name("refused_write_" + QByteArray::number(quintptr(this), 16))
{
    m_armed = m_db.execScript(
                      "CREATE TRIGGER " + m_name + " BEFORE " + event + " BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                  .isOk();
}

RefusedWrite::~RefusedWrite()
{
    lift();
}

bool RefusedWrite::lift()
{
    if (!m_armed)
        return true;
    // A failed drop leaves m_armed true, so the destructor tries again.
    m_armed = !m_db.execScript("DROP TRIGGER " + m_name).isOk();
    return !m_armed;
}
