/*
 * Swaps the process's TZ variable on construction and restores it on destruction, calling tzset()
 * after each change so the C library rereads it.
 */
#include "support/local_zone.h"

#include <QtGlobal>

#include <ctime>

LocalZone::LocalZone(const QByteArray &zone)
{
    if (zone.isEmpty())
        return;
    m_changed = true;
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
}

LocalZone::~LocalZone()
{
    if (!m_changed)
        return;
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}
