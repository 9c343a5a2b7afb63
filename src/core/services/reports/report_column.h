#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// One column of a report table, of its CSV and of its PDF.
struct ReportColumn
{
    QString label;
    // The cell text of one row.
    std::function<QString(const QVariantMap &row)> value;
    // Amounts and counts: right-aligned on screen and in the PDF, and never
    // touched by the CSV's formula guard.
    bool numeric = false;
};
