#pragma once

#include "support/fake_lan_printer.h"

#include <QByteArray>
#include <QList>

// Connections that carried bytes: a status check connects without printing.
inline QList<QByteArray> printedJobs(const FakeLanPrinter &printer)
{
    QList<QByteArray> jobs;
    for (const QByteArray &job : printer.jobs()) {
        if (!job.isEmpty())
            jobs.append(job);
    }
    return jobs;
}
