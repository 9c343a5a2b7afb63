#pragma once

#include "utils/result.h"

#include <QString>

#include <functional>

namespace sql {
class Database;
}

// Brings a file to the current schema. Both paths share the numbered steps:
// step N takes a file from version N - 1 to N. The caller runs them inside
// one exclusive transaction with reference enforcement off and stores the
// version afterwards.
class DatabaseMigrations
{
public:
    static constexpr int kCurrentVersion = 89;

    // This till's device id, asked for only by a step that needs it (the
    // drawer entries an older release wrote here); an empty answer leaves
    // them as they are.
    using DeviceId = std::function<QString()>;

    // A file without tables (stored version 0).
    static Result<void> createFresh(sql::Database &db);
    // A file at a stored version from 1 to kCurrentVersion - 1.
    static Result<void> upgrade(sql::Database &db, int fromVersion, const DeviceId &thisDevice = {});
};
