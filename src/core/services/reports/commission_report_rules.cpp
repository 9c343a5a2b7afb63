/*
 * Reads loosely typed JSON rows of a commission report and turns them into texts, chart entries
 * and per-employee lists. Nearly all reads go through commissionMember(), which folds a missing
 * key, a null and a row that is no object into one case; number() and text() build on it, and the
 * display methods on those. Bad data never raises an error here: it ends as a dash, a zero or an
 * empty list, depending on the method.
 */
#include "services/reports/commission_report_rules.h"

#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kCommissionNone = QStringLiteral("-");

// The pointer leads into the given row, so it is valid only while that row lives unchanged.
const OrderedJson *commissionMember(const OrderedJson &row, const char *key)
{
    if (!row.is_object())
        return nullptr;
    const auto found = row.find(key);
    return found == row.end() || found->is_null() ? nullptr : &*found;
}

QString commissionDateTime(const OrderedJson &entry)
{
    const OrderedJson *value = commissionMember(entry, "transaction_date");
    if (!value || !value->is_string())
        return kCommissionNone;
    const QDateTime time = IsoTime::parse(QString::fromStdString(value->get<std::string>()));
    if (!time.isValid())
        return kCommissionNone;
    return DateFormatter::formatDate(time) + QLatin1Char(' ') + DateFormatter::formatTime(time);
}

} // namespace

QString CommissionReportRules::isoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<double> CommissionReportRules::number(const OrderedJson &row, const char *key)
{
    const OrderedJson *value = commissionMember(row, key);
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

QString CommissionReportRules::text(const OrderedJson &row, const char *key)
{
    const OrderedJson *value = commissionMember(row, key);
    if (!value)
        return kCommissionNone;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // Integers are printed before the general number case, because 15 significant digits would cut
    // a longer id short.
    if (value->is_number_integer())
        return QString::number(value->get<qint64>());
    if (value->is_number())
        return QString::number(value->get<double>(), 'g', 15);
    // Booleans, lists and objects have no text form here.
    return kCommissionNone;
}

// Tells absent from unreadable: a missing or null amount is shown as zero money, but a value such
// as "abc" as a dash.
QString CommissionReportRules::money(const OrderedJson &row, const char *key)
{
    if (!commissionMember(row, key))
        return CurrencyFormatter::format(0);
    const std::optional<double> value = number(row, key);
    return value ? CurrencyFormatter::format(*value) : kCommissionNone;
}

QString CommissionReportRules::recordCountText(const OrderedJson &summaryRow)
{
    const std::optional<double> count = number(summaryRow, "record_count");
    const QString shown = count ? QString::number(*count, 'g', 15) : kCommissionNone;
    return shown + QStringLiteral(" transaksi");
}

QList<QPair<QString, double>> CommissionReportRules::donutEntries(const OrderedJson &summary)
{
    QList<QPair<QString, double>> entries;
    if (!summary.is_array())
        return entries;
    for (const OrderedJson &row : summary)
        entries.append({ employeeName(row), number(row, "total_commission").value_or(0) });
    // Largest commission first. The stable sort keeps employees with equal amounts in the order of
    // the summary.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return entries;
}

QList<OrderedJson> CommissionReportRules::entriesOf(const OrderedJson &detail, const OrderedJson &summaryRow)
{
    QList<OrderedJson> entries;
    if (!detail.is_array())
        return entries;
    const auto idOf = [](const OrderedJson &row) {
        const auto found = row.is_object() ? row.find("employee_id") : row.end();
        // A row without the id yields JSON null, and null equals null, so entries without an
        // employee are gathered under a summary row that has none either.
        return found == row.end() ? OrderedJson() : *found;
    };
    const OrderedJson employee = idOf(summaryRow);
    for (const OrderedJson &entry : detail) {
        // Compared as JSON values, so the type counts: the text "7" does not match the number 7.
        if (idOf(entry) == employee)
            entries.append(entry);
    }
    return entries;
}

QString CommissionReportRules::entryTitle(const OrderedJson &entry)
{
    return commissionMember(entry, "product_name") ? text(entry, "product_name") : QStringLiteral("Per Transaksi");
}

// A missing rate stays 0 and is shown as such, while one that is present but unreadable gives a
// dash. Percentages are rounded to whole numbers, halves away from zero: 12.5 reads "13%". Any
// type other than "percentage" is shown as money.
QString CommissionReportRules::rateText(const OrderedJson &entry)
{
    const OrderedJson *type = commissionMember(entry, "commission_value_type");
    const bool percentage = type && type->is_string() && type->get<std::string>() == "percentage";
    double value = 0;
    if (commissionMember(entry, "commission_value")) {
        const std::optional<double> read = number(entry, "commission_value");
        if (!read)
            return kCommissionNone;
        value = *read;
    }
    if (percentage)
        return QStringLiteral("%1%").arg(qint64(std::llround(value)));
    return CurrencyFormatter::format(value);
}

QString CommissionReportRules::entrySubtitle(const OrderedJson &entry)
{
    QStringList parts { text(entry, "order_number"), commissionDateTime(entry) };
    // The group is left out when absent, whereas a missing order number or date keeps its place as
    // a dash.
    if (commissionMember(entry, "group_name"))
        parts << text(entry, "group_name");
    parts << rateText(entry);
    return parts.join(QStringLiteral(" · "));
}
