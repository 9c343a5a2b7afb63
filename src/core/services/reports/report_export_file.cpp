#include "services/reports/report_export_file.h"

#include "utils/owner_only_file.h"

#include <QRegularExpression>

QString ReportExportFile::suggestedName(const QString &title, qint64 msecsSinceEpoch, const QString &extension)
{
    QString stem = title;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return stem + QLatin1Char('_') + QString::number(msecsSinceEpoch) + QLatin1Char('.') + extension;
}

Result<void> ReportExportFile::write(const QString &path, const QByteArray &bytes)
{
    // The report holds the outlet's takings: the same owner-only file as
    // every other the till writes, wherever the owner puts it.
    return OwnerOnlyFile::write(path, bytes);
}
