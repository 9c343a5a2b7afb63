#pragma once

#include <QByteArray>

// Runs a block as if the machine's zone were another one (an IANA name such
// as "America/Los_Angeles"), and puts the machine's back when it ends. Local
// times follow the zone in force when they are converted: compare them
// before the block ends. An empty name leaves the machine's zone.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone);
    ~LocalZone();
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_changed = false;
    bool m_hadZone = false;
    QByteArray m_previous;
};
