/*
 * Turns report rows into CSV text, with up to two steps per cell: guardedCell handles formula
 * starts in text columns, then csvEscape quotes whatever would break the field layout.
 */
#include "services/reports/report_csv.h"

namespace {

QString guardedCell(const QString &cell)
{
    // The emptiness test has to come first, because front() must not be called on an empty string.
    if (cell.isEmpty() || cell == QLatin1String("-"))
        return cell;
    switch (cell.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + cell;
    default:
        return cell;
    }
}

} // namespace

QString ReportCsv::csvEscape(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n')))
        return field;
    QString quoted = field;
    // Inner quotes are doubled before the outer pair goes on: 5" plate becomes "5"" plate".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray ReportCsv::buildCsvBytes(const QList<ReportColumn> &columns, const QVariantList &rows)
{
    QString text;
    QStringList fields;
    fields.reserve(columns.size());
    for (const ReportColumn &column : columns)
        fields << csvEscape(column.label);
    text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const QVariant &item : rows) {
        const QVariantMap row = item.toMap();
        fields.clear();
        for (const ReportColumn &column : columns) {
            const QString cell = column.value(row);
            // Guarding comes before escaping so that the apostrophe lands inside the quotes:
            // =A1,B1 becomes '=A1,B1 and then "'=A1,B1".
            fields << csvEscape(column.numeric ? cell : guardedCell(cell));
        }
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
