/*
 * Returns the compile-time build number, alone or appended to a version.
 */
#include "config/app_build.h"

QString AppBuild::number()
{
    return QStringLiteral(QIV_BUILD_NUMBER);
}

QString AppBuild::versionWithBuild(const QString &version)
{
    return version + u'+' + number();
}
