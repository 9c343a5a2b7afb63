#pragma once

#include "services/settings/outlet_info_fields.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>

// The outlet settings row "default" as the settings pages read and write
// it. Tests answer with fixed fields or hold the answer back.
class OutletSettingsSource
{
public:
    virtual ~OutletSettingsSource() = default;

    // The row's fields; nullopt when there is no row or it cannot be read.
    virtual QCoro::Task<std::optional<OutletInfoFields>> read() = 0;
    // Writes the trimmed texts and the logo with `now` as the change time.
    virtual Result<void> save(const OutletInfoFields &fields, const QDateTime &now) = 0;
};
