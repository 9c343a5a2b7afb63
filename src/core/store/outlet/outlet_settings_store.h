#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class LocalDatabase;

namespace sql {
class Database;
}

// The outlet's settings row "default" and what the cloud's outlet settings
// replace along with it: payment methods, tables and role permissions.
class OutletSettingsStore
{
public:
    // Settings columns and their values; the names come from the download's
    // own fixed list, never from the answer.
    using Columns = QList<QPair<QByteArray, QVariant>>;

    // One download, already converted, in the column order of each table.
    struct Download
    {
        Columns settings;
        QList<QVariantList> paymentMethods; // id, name, type, accountName, accountNumber, isActive, mdr...
        QList<QVariantList> tables; // id, name, capacity, area, zone, zone_id, layout_data, shape, pos_x/y, w, h
        QSet<QString> tableIds;
        QList<QVariantList> roles; // role, posCanVoid ... canManageStock
    };

    struct StoredLogo
    {
        QString path;
        QString url;
    };

    // What the outlet information form writes on this till.
    struct InfoEdit
    {
        QString namaOutlet;
        QString alamat;
        QString telepon;
        QString footer;
        QString tenantId;
        QString outletId;
        std::optional<QString> logoPath; // NULL when absent
        QString updatedAt;
    };

    explicit OutletSettingsStore(LocalDatabase &db);

    // The row "default", all columns; nullopt when there is none.
    Result<std::optional<QVariantMap>> defaultRow();
    // Empty texts when there is no row.
    Result<StoredLogo> storedLogo();
    // Only the form's columns of the row "default"; the rest stay as the
    // cloud last wrote them.
    Result<void> writeInfoEdit(const InfoEdit &edit);
    // One transaction: a till never runs with the new settings and the old
    // payment methods, nor with an emptied list after a failed write. The
    // role permissions are a savepoint of their own: when they fail the
    // previous ones stay and the rest is still written.
    Result<void> writeDownload(const Download &download);

private:
    LocalDatabase &m_db;
};
