#pragma once

#include "utils/result.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

class OutletSettingsStore;

// The texts and logo of the outlet information form, as read from the row
// "default" of the outlet settings and as saved back.
struct OutletInfoFields
{
    QString namaOutlet;
    QString alamat;
    QString telepon;
    QString footer;
    QString tenantId;
    QString outletId;
    // A local file or an "http" address; nullopt when there is no logo.
    std::optional<QString> logoPath;

    // A missing row or NULL column gives the fresh row's texts; an empty
    // text is kept as it is (an emptied footer stays empty). The logo falls
    // back to the cloud's address while no local copy is recorded.
    static OutletInfoFields fromRow(const std::optional<QVariantMap> &row);
    // The six texts without leading and trailing white space.
    OutletInfoFields trimmed() const;

    // Writes the trimmed texts, the logo (NULL when absent) and `now` as the
    // change time; nothing else of the row.
    static Result<void> save(OutletSettingsStore &store, const OutletInfoFields &fields, const QDateTime &now);

    // "outlet_logo_" + `ms` + the picked file's extension as it is spelled
    // (".PNG" stays ".PNG"; none when the file has none).
    static QString logoFileName(const QString &pickedPath, qint64 ms);
    // A byte-for-byte copy of the picked file into `folder`; its path.
    static Result<QString> copyLogo(const QString &pickedPath, const QString &folder, qint64 ms);
};
