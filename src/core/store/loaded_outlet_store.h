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

    explicit LoadedOutletStore(LocalDatabase &database);

    // Nothing when the row or its outlet id is missing or cannot be read.
    std::optional<Outlet> read() const;

private:
    LocalDatabase &m_database;
};
