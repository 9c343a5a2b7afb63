#pragma once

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
    void hold(const QString &tableId);
    // One release more than holds changes nothing.
    void release(const QString &tableId);
    bool isHeld(const QString &tableId) const { return m_counts.contains(tableId); }
    const QSet<QString> &heldTables() const { return m_held; }

private:
    QHash<QString, int> m_counts;
    QSet<QString> m_held;
};
