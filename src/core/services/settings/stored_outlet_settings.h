#pragma once

#include "services/settings/outlet_settings_source.h"
#include "store/outlet/outlet_settings_store.h"

class LocalDatabase;

// The outlet settings of this till's database.
class StoredOutletSettings : public OutletSettingsSource
{
public:
    explicit StoredOutletSettings(LocalDatabase &database);

    // A failed read counts as no row.
    QCoro::Task<std::optional<OutletInfoFields>> read() override;
    Result<void> save(const OutletInfoFields &fields, const QDateTime &now) override;

private:
    OutletSettingsStore m_store;
};
