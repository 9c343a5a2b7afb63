/*
 * Returns the cloud facts fixed at compile time, with the address and the realtime key coming from
 * build macros, and logs a short summary.
 */
#include "config/app_environment.h"

#include "utils/log.h"

QString AppEnvironment::environmentName()
{
    return QStringLiteral("production");
}

QString AppEnvironment::defaultApiUrl()
{
    return QStringLiteral(QIV_DEFAULT_API_BASE_URL);
}

QString AppEnvironment::realtimeAppKey()
{
    return QStringLiteral(QIV_REALTIME_APP_KEY);
}

AppEnvironment::HeaderList AppEnvironment::extraHeaders()
{
    // This build adds none; a build for another environment lists its own here.
    return {};
}

void AppEnvironment::printInfo()
{
    const QString frame(40, QLatin1Char('='));
    // Without noquote, QDebug would put quotation marks around each QString.
    qCInfo(lcQiv).noquote() << frame;
    qCInfo(lcQiv).noquote() << QStringLiteral("  ENV : %1").arg(environmentName().toUpper());
    // At most the first 33 characters; a shorter address appears whole.
    qCInfo(lcQiv).noquote() << QStringLiteral("  API : %1").arg(defaultApiUrl().left(33));
    qCInfo(lcQiv).noquote() << frame;
}
