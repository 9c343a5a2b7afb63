#pragma once

#include "models/restaurant_table.h"
#include "utils/result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class LocalDatabase;

// The floor as this till stores it: restaurant_tables for the layout and
// table_states for who sits where. A table move also re-points the unpaid
// sales on it, in the same database transaction as the two state rows.
class TableStateStore
{
public:
    struct State
    {
        std::optional<QString> status;
        std::optional<QString> activeOrderId;
        std::optional<QString> occupiedSince;
        std::optional<int> guestCount;
    };

    // One row as the cloud sends it; null values stay null in the row.
    struct CloudRow
    {
        QString tableId;
        QVariant tableName;
        QString status;
        QVariant activeOrderId;
        QVariant claimedByDevice;
        QVariant claimedByUser;
        QVariant orderType;
        QVariant customerName;
        qint64 guestCount = 0;
        QVariant occupiedSince;
        QVariant updatedAt;
    };

    // What a move writes and, when undone, writes back.
    struct TableSide
    {
        QString id;
        QString name;
        QString status;
        std::optional<QString> activeOrderId;
        std::optional<QDateTime> occupiedSince;
        std::optional<int> guestCount;
    };

    explicit TableStateStore(LocalDatabase &database);

    // Active tables by name, without their states.
    Result<QList<RestaurantTable>> activeTables();
    Result<QHash<QString, State>> states();

    // The table of an order just held, with the order's details.
    Result<void> occupyForHeldOrder(const QString &tableId, const QString &orderId, const QString &orderType,
        const std::optional<QString> &customerName, std::optional<int> guestCount, const QDateTime &occupiedSince);
    // Keeps the occupied-since time and guest count the row already has.
    Result<void> occupy(const QString &tableId, const std::optional<QString> &orderId);
    // Free, with the guest count cleared too.
    Result<void> free(const QString &tableId);
    // Free after a completed order; the guest count stays.
    Result<void> freeAfterCompletion(const QString &tableId);

    // Frees the source, occupies the target with the source's order and
    // points the unpaid sales of the source (or of its order) at the target.
    // All or nothing; answers the ids of the sales re-pointed.
    // Rows mirrored from another till count by the source's name; only this
    // till's own rows (`ownDeviceId`; all when empty) are marked for upload.
    Result<QStringList> writeMove(const TableSide &source, const TableSide &target, const QString &ownDeviceId = {});
    // Both rows back to what they were; only `movedSaleIds` go back to the source.
    Result<void> revertMove(const TableSide &source, const TableSide &target, const QStringList &movedSaleIds,
        const QString &ownDeviceId = {});

    // Re-points the given sales at a table (one statement per sale).
    Result<void> setTableOfSales(
        const QStringList &saleIds, const QString &tableId, const QString &tableName, const QString &ownDeviceId = {});

    // The cloud's rows replace the stored ones; all rows or none.
    Result<void> replaceFromCloud(const QList<CloudRow> &rows);

private:
    LocalDatabase &m_database;
};
