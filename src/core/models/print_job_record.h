#pragma once

#include <QString>

// One job of the print queue (`print_queue`), as the worker prints it and
// the queue page lists it.
struct PrintJobRecord
{
    QString id;
    QString printerId;
    QString type; // "payment", "bill", "order_add" or "order_cancel"
    QString payload; // JSON text of the order; dueJobs leaves it out
    int retryCount = 0;
    QString status; // "pending", "processing", "completed", "failed" or "cancelled"
    QString createdAt;
    qint64 rowId = 0;
};
