#pragma once

#include "services/reports/report_column.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

// A report table as a CSV file for spreadsheets: UTF-8 with a byte-order
// mark, "," between fields, a line feed after every line.
class ReportCsv
{
public:
    // A field with a comma, a double quote or a line feed goes inside double
    // quotes with its quotes doubled; anything else is written as it is.
    static QString csvEscape(const QString &field);
    // The column labels, then one line per row of cell texts. A text cell
    // that a spreadsheet would run as a formula ("=", "+", "-", "@", tab or
    // carriage return first) gets a leading "'" so opening the file cannot
    // run it; the empty-value mark "-" and numeric columns stay as they are,
    // so "Rp -1.500" keeps its bytes.
    static QByteArray buildCsvBytes(const QList<ReportColumn> &columns, const QVariantList &rows);
};
