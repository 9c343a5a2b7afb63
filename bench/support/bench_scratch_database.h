#pragma once

// A database of the current schema in a folder of its own, for a benchmark
// to seed and read.
#include "store/database/local_database.h"
#include "utils/clock.h"
#include "utils/heap_policy.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct BenchScratchDatabase
{
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> local;

    // `logRules` are in force, and the till's clock is fixed at `now` if one
    // is given, before the database opens, so none of it sees another time.
    explicit BenchScratchDatabase(const QString &logRules, std::optional<QDateTime> now = std::nullopt)
    {
        // The heap as the till's main() sets it up, so reads are measured as
        // the till runs them.
        HeapPolicy::keepFreedMemory();
        QLoggingCategory::setFilterRules(logRules);
        if (now)
            Clock::setFixed(*now);
        local = std::make_unique<LocalDatabase>(dir.filePath(QStringLiteral("bench.db")));
    }

    ~BenchScratchDatabase() { Clock::reset(); }

    BenchScratchDatabase(const BenchScratchDatabase &) = delete;
    BenchScratchDatabase &operator=(const BenchScratchDatabase &) = delete;
};
