#pragma once

#include "services/reports/report_column.h"
#include "utils/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// A report table as an A4 landscape PDF: pages of 32 rows, each with the
// title, the moment it was printed and the heading row.
class ReportPdf
{
public:
    static constexpr int kRowsPerPage = 32;

    // The family the PDF is set in: Liberation Sans (Helvetica's metrics),
    // registered as an application font when the system does not list it.
    // Call on the UI thread: the font database is not for workers.
    static QString fontFamily();

    // The document's bytes; empty when the PDF could not be drawn.
    static QByteArray build(const QString &title, const QList<ReportColumn> &columns, const QVariantList &rows,
        const QDateTime &printedAt, const QString &fontFamily);

    // build() on a worker, printed now (Clock::now()); a long report then
    // never freezes the till while its pages are drawn.
    static QCoro::Task<Result<QByteArray>> buildPdfBytes(
        const QString &title, const QList<ReportColumn> &columns, const QVariantList &rows);
};
