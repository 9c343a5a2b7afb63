#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;
namespace sql {
class Database;
}

// The till's own error entries in `error_logs`, kept until uploaded.
class ErrorLogStore
{
public:
    struct Entry
    {
        QString id;
        QString errorType;
        QString message;
        std::optional<QString> stackTrace;
        std::optional<QString> context;
        QString createdAt;
    };

    // The connection is looked up at each call: a wipe or an outlet switch
    // replaces it.
    explicit ErrorLogStore(LocalDatabase &database);

    // Stored as not uploaded, never tried.
    Result<void> insert(const Entry &entry);
    // The oldest not uploaded entries tried fewer than `maxTries` times.
    Result<QList<Entry>> pending(int maxTries, int limit);
    Result<void> markUploaded(const QString &id);
    Result<void> countTry(const QString &id);
    // Deletes uploaded entries made before `cutoff`; answers how many went.
    Result<int> deleteUploadedBefore(const QString &cutoff);

private:
    LocalDatabase &m_database;
};
