#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// The drawer's manual cash movements (`cash_register_entries`): "in" and
// "out" entries, and the "refund" records a refund writes.
class CashEntryStore
{
public:
    struct Entry
    {
        QString id;
        QString createdAt;
        std::optional<QString> type;
        std::optional<double> amount;
        std::optional<QString> notes;
    };

    explicit CashEntryStore(LocalDatabase &database);

    // Entries of every device and cashier created at or after `from` (stored
    // ISO-8601 text), oldest first.
    Result<QList<Entry>> since(const QString &from);

private:
    LocalDatabase &m_database;
};
