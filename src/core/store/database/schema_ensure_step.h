#pragma once

#include "utils/result.h"

namespace sql {
class Database;
}

// The tables and columns the numbered steps never created: the printer
// configurations, the outlet-settings columns the cloud download fills, the
// due-job index of the print queue and the indexes the stored-sales and
// journal reads need at a year's scale. LocalDatabase runs this after the
// version step on every open, so a file of any age ends with them.
class SchemaEnsureStep
{
public:
    // Idempotent; the first statement that fails is returned and leaves the
    // caller to roll back.
    static Result<void> run(sql::Database &db);
};
