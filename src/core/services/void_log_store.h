#pragma once

#include "models/void_log.h"

#include <QList>

// The voids authorised on the spot since the till started. It lives in
// memory only: nothing is stored or read back, so a restart starts empty.
class VoidLogStore
{
public:
    void append(VoidLog entry);
    const QList<VoidLog> &entries() const { return m_entries; }

private:
    QList<VoidLog> m_entries;
};
