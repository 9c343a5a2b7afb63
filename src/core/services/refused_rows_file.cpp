/*
 * Saves refused rows as one indented JSON array under a name not yet taken. write() builds the
 * whole document in memory, then creates the folder, asks pathFor() for a name and commits the
 * file in one step. A failure at any of these file steps comes back as a message naming the folder
 * or path.
 */
#include "services/refused_rows_file.h"

#include "cloud/row_json.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString RefusedRowsFile::pathFor(const QString &folder, const QDateTime &now)
{
    const QString stem = QDir(folder).filePath(
        QStringLiteral("data-ditolak-server-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".json");
    // exists() follows links and is false for one whose target is gone, so links are tested
    // separately. If the plain name and "-2" are taken, the result ends in "-3.json".
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = stem + QStringLiteral("-%1.json").arg(n);
    return path;
}

Result<QString> RefusedRowsFile::write(
    const QList<SyncQueueStore::Refused> &rows, const QString &folder, const QDateTime &now)
{
    OrderedJson all = OrderedJson::array();
    for (const SyncQueueStore::Refused &refused : rows) {
        OrderedJson row = OrderedJson::object();
        for (auto it = refused.row.cbegin(); it != refused.row.cend(); ++it)
            row[it.key().toStdString()] = RowJson::of(it.value());
        OrderedJson entry = OrderedJson::object();
        entry["table"] = refused.table.toStdString();
        entry["id"] = refused.id.toStdString();
        entry["answer"] = refused.answer.toStdString();
        entry["row"] = std::move(row);
        all.push_back(std::move(entry));
    }

    if (!QDir().mkpath(folder))
        return Result<QString>::failure(QStringLiteral("Gagal membuat folder data: %1").arg(folder));
    const QString path = pathFor(folder, now);
    // Written beside the target and renamed over it: a link planted at the
    // name is replaced, never followed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result<QString>::failure(
            QStringLiteral("Gagal menyimpan data yang ditolak server ke %1: %2").arg(path, file.errorString()));
    // Narrowed before any row is written, since the renamed file keeps these permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::fromStdString(all.dump(2)));
    // Also reports a failed write above: QSaveFile remembers the error, and commit() then returns
    // false and leaves the target name untouched.
    if (!file.commit())
        return Result<QString>::failure(
            QStringLiteral("Gagal menyimpan data yang ditolak server ke %1: %2").arg(path, file.errorString()));
    QIV_INFO("Sync") << QStringLiteral("%1 refused row(s) kept in %2").arg(rows.size()).arg(path);
    return path;
}
