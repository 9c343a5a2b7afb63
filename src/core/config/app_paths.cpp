#include "config/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

void AppPaths::initApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("qiv"));
    QCoreApplication::setApplicationName(QStringLiteral("qivpos"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QIV_APP_VERSION));
}

QString AppPaths::dataDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::documentsDir()
{
    return ensured(dataDir() + QStringLiteral("/documents"));
}

QString AppPaths::tempDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/qivpos"));
}

QString AppPaths::preferencesFile()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        + QStringLiteral("/preferences.ini");
}
