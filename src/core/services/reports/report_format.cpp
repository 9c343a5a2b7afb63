#include "services/reports/report_format.h"

#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <cmath>

QString ReportFormat::rp(const QVariant &value)
{
    return CurrencyFormatter::format(value.isNull() ? 0.0 : value.toDouble());
}

QString ReportFormat::n(const QVariant &value)
{
    const double number = value.isNull() ? 0.0 : value.toDouble();
    const double whole = std::round(number);
    if (number == whole)
        return QString::number(qint64(whole));
    return QString::number(number, 'f', 1);
}

QString ReportFormat::dt(const QVariant &value)
{
    // A table column reads a stored time on every row: through QDateTime's
    // local time each one looked at the zone file a dozen times, a tenth of
    // a long report's PDF.
    IsoTime::ManyReader reader;
    const QDateTime time = reader.parse(value.isNull() ? QString() : value.toString());
    if (!time.isValid())
        return QStringLiteral("-");
    const QDateTime outlet = DateFormatter::inOutletZone(time);
    return DateFormatter::formatDate(outlet) + QLatin1Char(' ') + DateFormatter::formatTime(outlet);
}

QString ReportFormat::text(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull())
        return QStringLiteral("-");
    return value.toString();
}

QString ReportFormat::count(const QVariant &value)
{
    return QString::number(value.isNull() ? 0 : value.toLongLong());
}
