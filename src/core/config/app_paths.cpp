#include "config/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// The data folder holds staff PINs, customers and sales and the config folder
// the till's settings: only the till's own user may look inside. A folder an
// older release made open to others is closed on the next start.
QString ensuredPrivate(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    return ensuredPrivate(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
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
    return ensuredPrivate(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        + QStringLiteral("/preferences.ini");
}
