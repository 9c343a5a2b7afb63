#pragma once

#include "utils/log.h"

#include <QHash>
#include <QSet>
#include <QString>

// Tables under a running local table operation: sync reloads and the
// cloud's table-state pull leave them alone meanwhile. Counted: each hold is
// lifted only by its own release, so an operation that ends early cannot
// expose a table another one is still changing.
class TableGuard
{
public:
    void hold(const QString &tableId)
    {
        ++m_counts[tableId];
        m_held.insert(tableId);
        QIV_DEBUG("TableGuard") << QStringLiteral("+ ") + tableId + " (total: " + QString::number(m_counts.size())
                + ")";
    }

    // One release more than holds changes nothing.
    void release(const QString &tableId)
    {
        const auto it = m_counts.find(tableId);
        if (it != m_counts.end() && --it.value() <= 0) {
            m_counts.erase(it);
            m_held.remove(tableId);
        }
        QIV_DEBUG("TableGuard") << QStringLiteral("- ") + tableId + " (total: " + QString::number(m_counts.size())
                + ")";
    }

    // Lifts a hold only when there is one (and stays silent otherwise).
    void releaseIfHeld(const QString &tableId)
    {
        if (isHeld(tableId))
            release(tableId);
    }

    bool isHeld(const QString &tableId) const { return m_counts.contains(tableId); }
    const QSet<QString> &heldTables() const { return m_held; }

private:
    QHash<QString, int> m_counts;
    QSet<QString> m_held;
};
