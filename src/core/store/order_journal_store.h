#pragma once

#include "utils/result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class LocalDatabase;

// Reads of the order journal (orders, order_items) that the order engine
// needs beside what OrderRevisionService writes.
class OrderJournalStore
{
public:
    struct Line
    {
        QString id;
        QString orderId;
        QString productId;
        int batchNumber = 1;
        bool operator==(const Line &) const = default;
    };

    explicit OrderJournalStore(LocalDatabase &database);

    Result<bool> hasOrder(const QString &orderId);
    // The lines of all given orders, order by order, each order's in the
    // order they were journalled.
    Result<QList<Line>> linesOf(const QStringList &orderIds);
    Result<QSet<QString>> lineIdsOf(const QString &orderId);

private:
    LocalDatabase &m_database;
};
