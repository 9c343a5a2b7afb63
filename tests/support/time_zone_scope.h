#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The process's zone for one test, as a till set to it would have; the
// previous zone comes back when the scope ends. "UTC" is a till whose clock
// is not the outlet's; "WIB-7" (POSIX form, UTC+7) one that keeps the
// outlet's.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
