/*
 * Reads and saves the outlet settings through one store on the given database, leaving the mapping
 * between row and fields to OutletInfoFields.
 */
#include "services/settings/stored_outlet_settings.h"

StoredOutletSettings::StoredOutletSettings(LocalDatabase &database) : m_store(database)
{ }

// Nothing is awaited here, so the database read runs on the calling thread.
QCoro::Task<std::optional<OutletInfoFields>> StoredOutletSettings::read()
{
    const Result<std::optional<QVariantMap>> row = m_store.defaultRow();
    if (!row.isOk() || !row.value())
        co_return std::nullopt;
    co_return OutletInfoFields::fromRow(row.value());
}

Result<void> StoredOutletSettings::save(const OutletInfoFields &fields, const QDateTime &now)
{
    return OutletInfoFields::save(m_store, fields, now);
}
