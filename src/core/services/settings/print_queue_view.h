#pragma once

#include "models/print_job_record.h"
#include "printing/printer_config.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// What one row of the print queue shows, read from a queued job.
struct PrintQueueTile
{
    enum class Tone { waiting, working, done, failed, neutral };

    QString id;
    QString status;
    QString label; // "Menunggu", "Gagal (3)", ...
    Tone tone = Tone::neutral;
    QString type; // as stored, e.g. "order_add"
    QString role; // in capitals; empty when the printer is gone
    QString title; // printer name (or id), then " · #" and the order number
    QDateTime createdAt; // `now` when the row's time cannot be read
    bool cancellable = false; // still waiting or given up

    bool operator==(const PrintQueueTile &) const = default;
};

// The print queue page's reading of the queued jobs: no widgets, so the rules
// are tested on their own.
class PrintQueueView
{
public:
    // The page lists only this many of the fetched rows.
    static constexpr int kShownRows = 30;

    static PrintQueueTile tileFor(
        const PrintJobRecord &job, const QList<PrinterConfig> &printers, const QDateTime &now);
    // Jobs still "pending" or "processing", shown ones or not.
    static int activeCount(const QList<PrintJobRecord> &jobs);
    // The payload's text `orderNumber`; empty for anything else.
    static QString orderNumberOf(const QVariant &payload);
};
