/*
 * Checks the raw summary result and turns its parts into what the summary shows: headline figures,
 * chart entries and best-seller rows. parts() comes first and rejects a wrongly shaped result as a
 * whole; the other methods then take the maps and lists it returns. They don't fail on a bad
 * single value: numbers fall back to 0 and missing names or dates to "-".
 */
#include "services/reports/report_summary_rules.h"

#include "services/reports/report_format.h"
#include "utils/currency_formatter.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kSummaryShapeError = QStringLiteral("Ringkasan berbentuk salah");

bool summaryIsMap(const QVariant &value)
{
    // Compares the exact stored type, so a value that could merely be converted to a map is
    // refused.
    return value.typeId() == QMetaType::QVariantMap;
}

// An absent list is empty; a present one must hold maps only.
bool summaryListOfMaps(const QVariantMap &result, const QString &key, QVariantList &out)
{
    // Returns true without touching `out`, so the caller's list stays empty as it was created.
    if (!result.contains(key) || result.value(key).isNull())
        return true;
    const QVariant value = result.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    out = value.toList();
    // An empty list passes too, since all_of is true when there is nothing to test.
    return std::all_of(out.cbegin(), out.cend(), summaryIsMap);
}

double summaryNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Missing values, text that is no number, NaN and infinity all become 0, which keeps them out
    // of the totals shown and out of the sort in paymentsDonutData.
    return ok && std::isfinite(number) ? number : 0.0;
}

} // namespace

Result<ReportSummaryRules::Parts> ReportSummaryRules::parts(const QVariantMap &result)
{
    Parts parts;
    const QVariant kpi = result.value(QStringLiteral("kpi"));
    // A missing or null kpi is accepted and leaves an empty map, for which kpis() shows every
    // figure as zero.
    if (!kpi.isNull()) {
        if (!summaryIsMap(kpi))
            return Result<Parts>::failure(kSummaryShapeError);
        parts.kpi = kpi.toMap();
    }
    if (!summaryListOfMaps(result, QStringLiteral("payments"), parts.payments)
        || !summaryListOfMaps(result, QStringLiteral("top_products"), parts.topProducts)
        || !summaryListOfMaps(result, QStringLiteral("daily_chart"), parts.dailyChart))
        return Result<Parts>::failure(kSummaryShapeError);
    return parts;
}

double ReportSummaryRules::kpiD(const QVariantMap &kpi, const QString &key)
{
    return summaryNumber(kpi.value(key));
}

qint64 ReportSummaryRules::kpiI(const QVariantMap &kpi, const QString &key)
{
    // Cuts the fraction towards zero instead of rounding: 2.9 gives 2 and -2.9 gives -2.
    return qint64(std::trunc(kpiD(kpi, key)));
}

QList<ReportSummaryRules::Kpi> ReportSummaryRules::kpis(const QVariantMap &kpi)
{
    const auto money = [&kpi](const char *key) { return CurrencyFormatter::format(kpiD(kpi, QLatin1String(key))); };
    const auto count = [&kpi](const char *key) { return QString::number(kpiI(kpi, QLatin1String(key))); };
    return { { QStringLiteral("Omzet"), money("revenue") }, { QStringLiteral("Transaksi"), count("transactions") },
        { QStringLiteral("Rata2/Tx"), money("avg_per_tx") }, { QStringLiteral("Diskon"), money("discount") },
        { QStringLiteral("Tunai"), money("total_cash") }, { QStringLiteral("Non-Tunai"), money("total_non_cash") },
        { QStringLiteral("Void"), count("void_count") }, { QStringLiteral("Refund"), count("refund_count") } };
}

QList<ReportChartEntry> ReportSummaryRules::dailyBarData(const QVariantList &dailyChart)
{
    QList<ReportChartEntry> entries;
    entries.reserve(dailyChart.size());
    for (const QVariant &item : dailyChart) {
        const QVariantMap day = item.toMap();
        const QDate date = QDate::fromString(day.value(QStringLiteral("date")).toString(), Qt::ISODate);
        // A day with an unreadable date keeps its bar under "-", so there is one entry per item,
        // in the order received.
        entries.append({ date.isValid() ? date.toString(QStringLiteral("dd/MM")) : QStringLiteral("-"),
            summaryNumber(day.value(QStringLiteral("revenue"))) });
    }
    return entries;
}

QList<ReportChartEntry> ReportSummaryRules::paymentsDonutData(const QVariantList &payments)
{
    QList<ReportChartEntry> entries;
    entries.reserve(payments.size());
    for (const QVariant &item : payments) {
        const QVariantMap payment = item.toMap();
        entries.append({ ReportFormat::text(payment, QStringLiteral("method_name")),
            summaryNumber(payment.value(QStringLiteral("total"))) });
    }
    // Largest share first. Equal totals keep their incoming order, and the comparison is
    // dependable because summaryNumber lets no NaN through.
    std::stable_sort(entries.begin(), entries.end(),
        [](const ReportChartEntry &a, const ReportChartEntry &b) { return a.value > b.value; });
    return entries;
}

// Keeps the order of the incoming list and does no ranking of its own. The quantity goes through
// kpiI, so 3.7 is shown as "3x", and a missing one as "0x".
QList<ReportSummaryRules::BestSeller> ReportSummaryRules::bestSellers(const QVariantList &topProducts)
{
    QList<BestSeller> rows;
    rows.reserve(topProducts.size());
    for (const QVariant &item : topProducts) {
        const QVariantMap product = item.toMap();
        rows.append({ ReportFormat::text(product, QStringLiteral("product_name")),
            QString::number(kpiI(product, QStringLiteral("qty"))) + QLatin1Char('x'),
            CurrencyFormatter::format(summaryNumber(product.value(QStringLiteral("revenue")))) });
    }
    return rows;
}

int ReportSummaryRules::kpiColumns(int width)
{
    // The limit itself still gets the narrow layout: 600 gives 3 columns, 601 gives 4.
    return width > 600 ? 4 : 3;
}
