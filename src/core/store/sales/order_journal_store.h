#pragma once

#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <span>
#include <string>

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
        // As stored (UTF-8, made valid): a read matches lines against it
        // without building a string per journal row.
        std::string productId;
        int batchNumber = 1;
        bool operator==(const Line &) const = default;
    };

    explicit OrderJournalStore(LocalDatabase &database);

    Result<bool> hasOrder(const QString &orderId);
    // The lines of all given orders, order by order, each order's in the
    // order they were journalled; cancellations are left out.
    Result<QList<Line>> linesOf(const QStringList &orderIds);
    // Each order's run of lines in what linesOf() answered, by order id; the
    // runs point into `lines`, which must outlive them.
    static QHash<QString, std::span<const Line>> runsByOrder(const QList<Line> &lines);
    Result<QSet<QString>> lineIdsOf(const QString &orderId);
    // The journalled lines whose stock this till took: a line a peer added
    // was deducted on that till, never here.
    Result<QSet<QString>> stockTakenLineIdsOf(const QString &orderId);
    // Files one order's journal lines under another, when its lines were
    // merged into that order; a later removal then finds them.
    Result<void> refileLines(const QString &fromOrderId, const QString &toOrderId);

private:
    Result<QSet<QString>> lineIds(const QString &orderId, bool stockTakenOnly);

    LocalDatabase &m_database;
};
