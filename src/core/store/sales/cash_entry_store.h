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

    // A manual "in" or "out" entry as the drawer page records it.
    struct ManualEntry
    {
        QString id;
        QString type;
        double amount = 0;
        QString notes;
        QString cashierName;
        QString createdAt;
    };

    // Entries of every device and cashier created at or after `from` (stored
    // ISO-8601 text), oldest first.
    Result<QList<Entry>> since(const QString &from);
    // The same entries newest first, as the drawer page lists them.
    Result<QList<Entry>> newestSince(const QString &from);
    // Entries recorded under one cashier name between two stored times,
    // both included, oldest first.
    Result<QList<Entry>> ofCashier(const QString &cashierName, const QString &from, const QString &to);
    // Stored pending upload, its sync id being its id. A second insert of
    // the same id changes nothing, so a save repeated after a failure that
    // came after the insert never makes a second entry.
    Result<void> insertManual(const ManualEntry &entry);
    Result<void> markSynced(const QString &id);

private:
    LocalDatabase &m_database;
};
