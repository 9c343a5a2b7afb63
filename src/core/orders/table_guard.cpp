/*
 * Counts holds per table id and mirrors the counted ids in a set; hold and release change both
 * together, so they list the same tables.
 */
#include "orders/table_guard.h"

#include "utils/log.h"

void TableGuard::hold(const QString &tableId)
{
    ++m_counts[tableId];
    m_held.insert(tableId);
    QIV_DEBUG("TableGuard") << QStringLiteral("+ ") + tableId + " (total: " + QString::number(m_counts.size()) + ")";
}

void TableGuard::release(const QString &tableId)
{
    const auto it = m_counts.find(tableId);
    // Two holds and one release leave a count of 1, so the table stays held.
    if (it != m_counts.end() && --it.value() <= 0) {
        m_counts.erase(it);
        m_held.remove(tableId);
    }
    QIV_DEBUG("TableGuard") << QStringLiteral("- ") + tableId + " (total: " + QString::number(m_counts.size()) + ")";
}
