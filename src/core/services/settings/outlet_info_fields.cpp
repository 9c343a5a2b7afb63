/*
 * Converts between the stored outlet row and the fields of the information form, and copies a
 * picked logo into the application's folder. Reading fills in defaults for what the row lacks;
 * saving trims the texts and hands the store one edit. copyLogo does not touch the row: its
 * returned path reaches the database only when a caller puts it into logoPath and saves.
 */
#include "services/settings/outlet_info_fields.h"

#include "store/outlet/outlet_settings_store.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace Qt::StringLiterals;

// The fallback covers a missing row and a NULL column, not an empty text, which is returned as it
// is.
QString textOr(const std::optional<QVariantMap> &row, const QString &column, const QString &fallback)
{
    if (!row)
        return fallback;
    const QVariant value = row->value(column);
    return value.isNull() ? fallback : value.toString();
}

std::optional<QString> optionalText(const QVariantMap &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

OutletInfoFields OutletInfoFields::fromRow(const std::optional<QVariantMap> &row)
{
    OutletInfoFields fields;
    fields.namaOutlet = textOr(row, u"namaOutlet"_s, QString());
    fields.alamat = textOr(row, u"alamat"_s, QString());
    fields.telepon = textOr(row, u"telepon"_s, QString());
    fields.footer = textOr(row, u"footer"_s, u"Terima kasih atas kunjungan Anda!"_s);
    fields.tenantId = textOr(row, u"tenantId"_s, u"TNT-001"_s);
    fields.outletId = textOr(row, u"outletId"_s, u"OUT-001"_s);
    if (row) {
        // Only NULL leads on to logo_url. An empty logoPath counts as recorded and stays "".
        fields.logoPath = optionalText(*row, u"logoPath"_s);
        if (!fields.logoPath)
            fields.logoPath = optionalText(*row, u"logo_url"_s);
    }
    return fields;
}

OutletInfoFields OutletInfoFields::trimmed() const
{
    OutletInfoFields fields = *this;
    // logoPath is left out, because spaces can belong to a file name.
    for (QString *text :
        { &fields.namaOutlet, &fields.alamat, &fields.telepon, &fields.footer, &fields.tenantId, &fields.outletId })
        *text = text->trimmed();
    return fields;
}

Result<void> OutletInfoFields::save(OutletSettingsStore &store, const OutletInfoFields &fields, const QDateTime &now)
{
    const OutletInfoFields clean = fields.trimmed();
    OutletSettingsStore::InfoEdit edit;
    edit.namaOutlet = clean.namaOutlet;
    edit.alamat = clean.alamat;
    edit.telepon = clean.telepon;
    edit.footer = clean.footer;
    edit.tenantId = clean.tenantId;
    edit.outletId = clean.outletId;
    edit.logoPath = clean.logoPath;
    edit.updatedAt = IsoTime::toLocalIso(now);
    return store.writeInfoEdit(edit);
}

QString OutletInfoFields::logoFileName(const QString &pickedPath, qint64 ms)
{
    const QString name = QFileInfo(pickedPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot must not be the first character: "logo.v2.PNG" gives ".PNG", while ".png" and "logo"
    // give no extension.
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return u"outlet_logo_"_s + QString::number(ms) + extension;
}

Result<QString> OutletInfoFields::copyLogo(const QString &pickedPath, const QString &folder, qint64 ms)
{
    if (!QDir().mkpath(folder))
        return Result<QString>::failure(u"Folder dokumen tidak dapat dibuat: "_s + folder);
    const QString target = QDir(folder).filePath(logoFileName(pickedPath, ms));
    QFile source(pickedPath);
    // QFile::copy refuses to overwrite, so a target that already exists fails here; the
    // milliseconds in the name keep successive copies apart.
    if (!source.copy(target))
        return Result<QString>::failure(source.errorString());
    // A copy takes the picked file's mode, which may let others read it.
    if (!OwnerOnlyFile::restrict(target))
        QIV_WARN("Settings") << "Cannot make the logo copy owner-only:" << target;
    return target;
}
