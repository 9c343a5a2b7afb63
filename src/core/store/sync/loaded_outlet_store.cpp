/*
 * Reads from the settings row which outlet the local data belongs to. Callers get the same nullopt
 * for a missing database, a failed read and an absent row.
 */
#include "store/sync/loaded_outlet_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

LoadedOutletStore::LoadedOutletStore(LocalDatabase &database) : m_database(database)
{ }

std::optional<LoadedOutletStore::Outlet> LoadedOutletStore::read() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return std::nullopt;
    sql::Statement query = db->prepare("SELECT outletId, namaOutlet FROM outlet_settings WHERE id = 'default'");
    if (query.step() != sql::Step::Row)
        return std::nullopt;
    // Trimmed before both tests, so an id of blanks counts as empty.
    const QString id = query.text(0).trimmed();
    if (id.isEmpty() || id == QLatin1String(kNewFileOutletId))
        return std::nullopt;
    return Outlet { id, query.text(1) };
}
