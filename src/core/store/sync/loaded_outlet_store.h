#pragma once

#include <QString>

#include <optional>

class LocalDatabase;

// Which outlet the local data belongs to, as the outlet_settings row
// "default" names it.
class LoadedOutletStore
{
public:
    struct Outlet
    {
        QString id; // trimmed, never empty
        QString name;
    };

    // The outlet id a new file's settings row starts with, before any
    // outlet's settings were downloaded: it names no outlet's data.
    static constexpr const char *kNewFileOutletId = "OUT-001";

    explicit LoadedOutletStore(LocalDatabase &database);

    // Nothing when the row or its outlet id is missing or cannot be read,
    // or when it is still the new file's placeholder.
    std::optional<Outlet> read() const;

private:
    LocalDatabase &m_database;
};
