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

    // A row to add, pending upload; its sync id is its id.
    struct NewEntry
    {
        QString id;
        QString type;
        double amount = 0;
        QString notes;
        QString cashierName;
        QString createdAt;
    };

    explicit CashEntryStore(LocalDatabase &database);

    // Inside the caller's transaction when one is open.
    Result<void> insert(const NewEntry &entry);

    // Entries of every device and cashier created at or after `from` (stored
    // ISO-8601 text), oldest first.
    Result<QList<Entry>> since(const QString &from);

private:
    LocalDatabase &m_database;
};
