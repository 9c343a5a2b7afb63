#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The cell texts of the report tables, CSV and PDF.
class ReportFormat
{
public:
    // Rupiah, rounded to whole rupiah, null as 0: "Rp 12.000", "Rp -1.500".
    static QString rp(const QVariant &value);
    // A whole number without separators ("1234"), else one decimal ("2.5");
    // null as 0.
    static QString n(const QVariant &value);
    // "05 Mei 2026 14:07" of an ISO-8601 text, on the outlet's clock
    // (DateFormatter::inOutletZone) whatever zone the text or the till is
    // in; "-" when it is no time.
    static QString dt(const QVariant &value);
    // The row's value under `key` as text; "-" only when it is missing or
    // null (an empty text stays empty).
    static QString text(const QVariantMap &row, const QString &key);
    // A count as plain digits; missing as "0".
    static QString count(const QVariant &value);
};
