#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

// The rows the drawer-cash estimate is made of: the completed sales of one
// cashier and every cash entry within a time window (transactions,
// cash_register_entries). Both ends of the window are included and
// compared as stored ISO-8601 texts.
class DrawerCashStore
{
public:
    struct Sale
    {
        double grandTotal = 0;
        QString payments; // the stored JSON text, "" when empty
    };
    struct Entry
    {
        QString type;
        double amount = 0;
    };

    explicit DrawerCashStore(LocalDatabase &database);

    // A sale approved by a supervisor carries " (ACC: <name>)" after the
    // cashier's name and is still the cashier's own.
    Result<QList<Sale>> completedSalesOf(const QString &cashierName, const QString &from, const QString &to);
    Result<QList<Entry>> cashEntries(const QString &from, const QString &to);

private:
    LocalDatabase &m_database;
};
