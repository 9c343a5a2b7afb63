#pragma once

#include <string_view>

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
        // A refund's "refund" entry: the lines given back, as JSON text
        // (productName, quantity, price); none on every other entry.
        std::optional<QString> refundItems;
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
        // The till that wrote it; entries pulled from the cloud have none,
        // so a till's own figures never take another till's cash.
        QString deviceId;
        // The refunded sale, on both entries of a refund; empty otherwise.
        QString saleId;
        // The "refund" entry's refunded lines (see Entry); empty otherwise.
        QString refundItems;
    };

    explicit CashEntryStore(LocalDatabase &database);

    // Inside the caller's transaction when one is open.
    Result<void> insert(const NewEntry &entry);

    // Entries this till (`deviceId`) wrote at or after `from` (stored
    // ISO-8601 text), oldest first: what its drawer holds. Entries of other
    // tills pulled from the cloud never count.
    Result<QList<Entry>> since(const QString &from, const QString &deviceId);
    // The same entries newest first, as the drawer page lists them.
    Result<QList<Entry>> newestSince(const QString &from, const QString &deviceId);
    // Entries recorded under one cashier name between two stored times,
    // both included, oldest first.
    Result<QList<Entry>> ofCashier(const QString &cashierName, const QString &from, const QString &to);
    // Stored pending upload, its sync id being its id. A second insert of
    // the same id changes nothing, so a save repeated after a failure that
    // came after the insert never makes a second entry.
    Result<void> insertManual(const NewEntry &entry);
    Result<void> markSynced(const QString &id);

private:
    // `verb` is one of two fixed texts, never outside input.
    Result<void> write(const NewEntry &entry, std::string_view verb);

    LocalDatabase &m_database;
};
