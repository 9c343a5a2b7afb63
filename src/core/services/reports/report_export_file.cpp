#include "services/reports/report_export_file.h"

#include <QRegularExpression>
#include <QSaveFile>

QString ReportExportFile::suggestedName(const QString &title, qint64 msecsSinceEpoch, const QString &extension)
{
    QString stem = title;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return stem + QLatin1Char('_') + QString::number(msecsSinceEpoch) + QLatin1Char('.') + extension;
}

Result<void> ReportExportFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result<void>::failure(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Result<void>::failure(error);
    }
    if (!file.commit())
        return Result<void>::failure(file.errorString());
    return {};
}
