/*
 * Describes the table reports as data: each gets a title, the result key that holds its rows, its
 * columns, an optional summary line and chart, and a fetcher over a date range. The helpers build
 * columns whose functions turn one row into text, and the constructor joins them with calls into
 * LocalReportService. Building the configs reads no report; data is asked for when a fetcher is
 * called, and rows, summary and chart values are then picked out of that one result by key. The
 * keys must match those the report computations write, while the labels are display text only.
 */
#include "services/reports/report_configs.h"

#include "services/reports/local_report_service.h"
#include "services/reports/report_format.h"
#include "services/shifts/drawer_figures.h"

namespace {

using Row = QVariantMap;
// Goes between the parts of a summary line. It is built during static initialization, so a summary
// builder that uses it must not run from another file's static objects, which may be set up
// earlier.
const QString kDot = QStringLiteral(" \u00B7 ");

// Hands the formatter the whole row and the key, where the money, number and time helpers look the
// value up first and pass only that.
ReportColumn textColumn(const QString &label, const QString &key)
{
    // The key is captured by copy because the column outlives this call; a captured reference
    // would dangle once the config is built.
    return { label, [key](const Row &row) { return ReportFormat::text(row, key); }, false };
}

// The key is plain text that no compiler checks. If the row lacks it, `row.value(key)` gives an
// invalid QVariant to the formatter, so a key renamed in the computations has to be renamed here
// too.
ReportColumn moneyColumn(const QString &label, const QString &key)
{
    return { label, [key](const Row &row) { return ReportFormat::rp(row.value(key)); }, true };
}

// For counts, quantities and points. It differs from moneyColumn in the formatter alone; both set
// the column's last field to true, while the text, time and type columns set it to false.
ReportColumn numberColumn(const QString &label, const QString &key)
{
    return { label, [key](const Row &row) { return ReportFormat::n(row.value(key)); }, true };
}

// The row's value goes to the formatter as it stands, so any conversion of the time is left to
// ReportFormat::dt.
ReportColumn timeColumn(const QString &label, const QString &key)
{
    return { label, [key](const Row &row) { return ReportFormat::dt(row.value(key)); }, false };
}

// "Masuk" for the given values of `key`, "Keluar" for anything else.
ReportColumn inOutColumn(const QString &label, const QString &key, const QStringList &inValues)
{
    // The list is copied into the function as well, since callers pass a temporary that is gone
    // before the first row is shown.
    return { label,
        [key, inValues](const Row &row) {
            // The match is exact. With the attendance list of "in" and "check_in", a row holding
            // "check_in" reads "Masuk", while "out" or a row without the key, which gives an empty
            // string, reads "Keluar".
            return inValues.contains(row.value(key).toString()) ? QStringLiteral("Masuk") : QStringLiteral("Keluar");
        },
        false };
}

// How a drawer entry counts, as the drawer page shows it: "in" adds, "out"
// takes away (a refund's cash share among them), and a refund's own record,
// which repeats its whole amount, is marked as counted in neither, so the
// rows of each type add up to the report's "Masuk" and "Keluar".
ReportColumn cashEntryTypeColumn(const QString &label, const QString &key)
{
    return { label,
        [key](const Row &row) {
            const QString type = row.value(key).toString();
            // DrawerRules decides the effect, so this column holds no list of entry types of its
            // own that could drift from the drawer's. There is no default case, which lets a
            // compiler warn when an effect is added; NotCounted leaves the switch for the labels
            // below.
            switch (DrawerRules::effectOf(type)) {
            case DrawerRules::EntryEffect::In:
                return QStringLiteral("Masuk");
            case DrawerRules::EntryEffect::Out:
                return QStringLiteral("Keluar");
            case DrawerRules::EntryEffect::NotCounted:
                break;
            }
            // Reached only by types that count in neither direction. The refund's own record gets
            // its own label, and any other such type is still listed, marked as not counted,
            // instead of being taken for money in or out.
            return type == QLatin1String("refund") ? QStringLiteral("Refund (tidak dihitung)")
                                                   : QStringLiteral("Lainnya (tidak dihitung)");
        },
        false };
}

// "<prefix>" + rp(result[key]).
std::function<QString(const QVariantMap &)> moneyLine(const QString &prefix, const QString &key)
{
    // The key is looked up in the whole result, not in a row, so it must name a top-level total.
    // The prefix brings its own colon and space, as in "Total Omzet: ".
    return [prefix, key](const QVariantMap &result) { return prefix + ReportFormat::rp(result.value(key)); };
}

// Wraps a report method that takes just the two dates. The method must be const and return the
// task type of ReportConfig::Fetcher; products is also called with a limit, so its configs write
// their own lambdas.
ReportConfig::Fetcher byRange(const LocalReportService &reports,
    QCoro::Task<Result<QVariantMap>> (LocalReportService::*fetch)(QDate, QDate) const)
{
    // The service is held by reference, so it must outlive the config and every copy of the
    // fetcher. The lambda is no coroutine itself: it passes on the method's task, and a failed
    // Result reaches the caller unchanged.
    return [&reports, fetch](QDate from, QDate to) { return (reports.*fetch)(from, to); };
}

// Shared by the two product reports, which read the same row keys. With true the columns are
// Produk, Kategori, Qty, Rata2 Harga and Total; with false the average is left out and four
// remain.
QList<ReportColumn> productColumns(bool withAverage)
{
    QList<ReportColumn> columns { textColumn(QStringLiteral("Produk"), QStringLiteral("product_name")),
        textColumn(QStringLiteral("Kategori"), QStringLiteral("category_name")),
        numberColumn(QStringLiteral("Qty"), QStringLiteral("total_qty")) };
    // Appended before the total, so that Total stays the last column in both forms.
    if (withAverage)
        columns << moneyColumn(QStringLiteral("Rata2 Harga"), QStringLiteral("avg_price"));
    columns << moneyColumn(QStringLiteral("Total"), QStringLiteral("total_revenue"));
    return columns;
}

} // namespace

// The designated initializers must follow the field order of ReportConfig. An empty summaryBuilder
// makes hasSummary() false, and a config that names no chart fields keeps ReportChartType::None,
// so hasChart() is false. Chart keys name row fields that the columns show too. No config reads
// another, so their order does not matter. The top products' title says 10 and its fetcher passes
// 10: change both together.
ReportConfigs::ReportConfigs(const LocalReportService &reports)
    : m_products { .title = QStringLiteral("Produk Terjual"),
          .dataKey = QStringLiteral("products"),
          .columns = productColumns(true),
          .summaryBuilder = {},
          .fetcher = [&reports](QDate from, QDate to) { return reports.products(from, to); } },
      m_topProducts { .title = QStringLiteral("10 Laporan Teratas"),
          .dataKey = QStringLiteral("products"),
          .columns = productColumns(false),
          .summaryBuilder = {},
          .fetcher = [&reports](QDate from, QDate to) { return reports.products(from, to, 10); },
          .chartType = ReportChartType::Donut,
          .chartLabelKey = QStringLiteral("product_name"),
          .chartValueKey = QStringLiteral("total_revenue") },
      m_perCashier { .title = QStringLiteral("Penjualan per Kasir"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("Kasir"), QStringLiteral("cashier_name")),
              numberColumn(QStringLiteral("Jumlah"), QStringLiteral("tx_count")),
              moneyColumn(QStringLiteral("Omzet"), QStringLiteral("total_revenue")),
              moneyColumn(QStringLiteral("Rata2/Tx"), QStringLiteral("avg_tx")) },
          .summaryBuilder = moneyLine(QStringLiteral("Total Omzet: "), QStringLiteral("total")),
          .fetcher = byRange(reports, &LocalReportService::perCashier),
          .chartType = ReportChartType::Donut,
          .chartLabelKey = QStringLiteral("cashier_name"),
          .chartValueKey = QStringLiteral("total_revenue") },
      m_cashRegister { .title = QStringLiteral("Kas Kasir"),
          .dataKey = QStringLiteral("entries"),
          .columns = { timeColumn(QStringLiteral("Waktu"), QStringLiteral("created_at")),
              textColumn(QStringLiteral("Kasir"), QStringLiteral("cashier_name")),
              cashEntryTypeColumn(QStringLiteral("Tipe"), QStringLiteral("type")),
              textColumn(QStringLiteral("Catatan"), QStringLiteral("notes")),
              moneyColumn(QStringLiteral("Nominal"), QStringLiteral("amount")) },
          .summaryBuilder =
              [](const QVariantMap &result) {
                  // Both totals come from the result and are not summed from the rows here.
                  // Entries marked as not counted are in the table but belong to neither figure.
                  return QStringLiteral("Masuk: ") + ReportFormat::rp(result.value(QStringLiteral("total_in"))) + kDot
                      + QStringLiteral("Keluar: ") + ReportFormat::rp(result.value(QStringLiteral("total_out")));
              },
          .fetcher = byRange(reports, &LocalReportService::cashRegister) },
      m_voidRefund { .title = QStringLiteral("Void & Refund"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("No. Order"), QStringLiteral("order_number")),
              { QStringLiteral("Status"),
                  [](const Row &row) {
                      // Only "voided" reads as Void. Any other status falls to Refund, so a partly
                      // refunded sale is labelled like a fully refunded one.
                      return row.value(QStringLiteral("status")).toString() == QLatin1String("voided")
                          ? QStringLiteral("Void")
                          : QStringLiteral("Refund");
                  },
                  false },
              textColumn(QStringLiteral("Kasir"), QStringLiteral("cashier_name")),
              timeColumn(QStringLiteral("Waktu"), QStringLiteral("created_at")),
              moneyColumn(QStringLiteral("Total"), QStringLiteral("grand_total")) },
          .summaryBuilder =
              [](const QVariantMap &result) {
                  // Each half shows a count and then its amount in brackets. Passing both texts to
                  // one arg() call fills the places in a single pass, so a percent sign inside a
                  // formatted value is not taken for a placeholder.
                  return QStringLiteral("Void: %1 (%2)")
                             .arg(ReportFormat::count(result.value(QStringLiteral("void_count"))),
                                 ReportFormat::rp(result.value(QStringLiteral("void_total"))))
                      + kDot
                      + QStringLiteral("Refund: %1 (%2)")
                            .arg(ReportFormat::count(result.value(QStringLiteral("refund_count"))),
                                ReportFormat::rp(result.value(QStringLiteral("refund_total"))));
              },
          .fetcher = byRange(reports, &LocalReportService::voidRefund) },
      m_extras { .title = QStringLiteral("Ekstra / Add-on"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("Nama"), QStringLiteral("name")),
              numberColumn(QStringLiteral("Qty"), QStringLiteral("qty")),
              moneyColumn(QStringLiteral("Omzet"), QStringLiteral("revenue")) },
          .summaryBuilder = moneyLine(QStringLiteral("Total Omzet: "), QStringLiteral("total_revenue")),
          .fetcher = byRange(reports, &LocalReportService::extras) },
      m_rounding { .title = QStringLiteral("Pembulatan"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("No. Order"), QStringLiteral("order_number")),
              timeColumn(QStringLiteral("Waktu"), QStringLiteral("created_at")),
              textColumn(QStringLiteral("Kasir"), QStringLiteral("cashier_name")),
              moneyColumn(QStringLiteral("Total"), QStringLiteral("grand_total")),
              moneyColumn(QStringLiteral("Pembulatan"), QStringLiteral("rounding_amount")) },
          .summaryBuilder = moneyLine(QStringLiteral("Total Pembulatan: "), QStringLiteral("total")),
          .fetcher = byRange(reports, &LocalReportService::rounding) },
      m_points { .title = QStringLiteral("Poin Loyalitas"),
          .dataKey = QStringLiteral("logs"),
          .columns = { textColumn(QStringLiteral("Pelanggan"), QStringLiteral("customer_name")),
              textColumn(QStringLiteral("Tipe"), QStringLiteral("type")),
              numberColumn(QStringLiteral("Poin"), QStringLiteral("points")),
              timeColumn(QStringLiteral("Waktu"), QStringLiteral("created_at")) },
          .summaryBuilder =
              [](const QVariantMap &result) {
                  // The points figures sit one level down, in a map under "summary" beside the
                  // "logs" rows. Without that map toMap() gives an empty one, and each lookup
                  // below then passes an invalid QVariant to the formatter.
                  const QVariantMap summary = result.value(QStringLiteral("summary")).toMap();
                  return QStringLiteral("Diperoleh: ")
                      + ReportFormat::count(summary.value(QStringLiteral("total_earned"))) + kDot
                      + QStringLiteral("Ditukar: ")
                      + ReportFormat::count(summary.value(QStringLiteral("total_redeemed"))) + kDot
                      + QStringLiteral("Aktif: ") + ReportFormat::count(summary.value(QStringLiteral("active_points")));
              },
          .fetcher = byRange(reports, &LocalReportService::points) },
      m_attendance { .title = QStringLiteral("Absensi Karyawan"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("Nama"), QStringLiteral("user_name")),
              inOutColumn(
                  QStringLiteral("Tipe"), QStringLiteral("type"), { QStringLiteral("in"), QStringLiteral("check_in") }),
              textColumn(QStringLiteral("Catatan"), QStringLiteral("note")),
              timeColumn(QStringLiteral("Waktu"), QStringLiteral("created_at")) },
          .summaryBuilder = {},
          .fetcher = byRange(reports, &LocalReportService::attendance) },
      m_daily { .title = QStringLiteral("Laporan Harian"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("Tanggal"), QStringLiteral("date")),
              numberColumn(QStringLiteral("Order"), QStringLiteral("orders")),
              moneyColumn(QStringLiteral("Omzet"), QStringLiteral("revenue")),
              moneyColumn(QStringLiteral("Diskon"), QStringLiteral("discount")) },
          .summaryBuilder = moneyLine(QStringLiteral("Total Omzet: "), QStringLiteral("total")),
          .fetcher = byRange(reports, &LocalReportService::daily),
          .chartType = ReportChartType::Bar,
          .chartLabelKey = QStringLiteral("date"),
          .chartValueKey = QStringLiteral("revenue") },
      m_orderType { .title = QStringLiteral("Penjualan per Jenis Order"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("Jenis Order"), QStringLiteral("order_type")),
              numberColumn(QStringLiteral("Jumlah"), QStringLiteral("count")),
              moneyColumn(QStringLiteral("Total"), QStringLiteral("total")) },
          .summaryBuilder = moneyLine(QStringLiteral("Total: "), QStringLiteral("total")),
          .fetcher = byRange(reports, &LocalReportService::orderType),
          .chartType = ReportChartType::Donut,
          .chartLabelKey = QStringLiteral("order_type"),
          .chartValueKey = QStringLiteral("total") },
      m_category { .title = QStringLiteral("Penjualan per Kategori"),
          .dataKey = QStringLiteral("items"),
          .columns = { textColumn(QStringLiteral("Kategori"), QStringLiteral("category")),
              numberColumn(QStringLiteral("Qty"), QStringLiteral("qty")),
              moneyColumn(QStringLiteral("Omzet"), QStringLiteral("revenue")) },
          .summaryBuilder = moneyLine(QStringLiteral("Total Omzet: "), QStringLiteral("total")),
          .fetcher = byRange(reports, &LocalReportService::category),
          .chartType = ReportChartType::Donut,
          .chartLabelKey = QStringLiteral("category"),
          .chartValueKey = QStringLiteral("revenue") },
      m_payments { .title = QStringLiteral("Jenis Pembayaran"),
          .dataKey = QStringLiteral("payments"),
          .columns = { textColumn(QStringLiteral("Metode"), QStringLiteral("method_name")),
              numberColumn(QStringLiteral("Jumlah"), QStringLiteral("count")),
              moneyColumn(QStringLiteral("Total"), QStringLiteral("total")),
              moneyColumn(QStringLiteral("MDR"), QStringLiteral("mdr_amount")) },
          .summaryBuilder =
              [](const QVariantMap &result) {
                  // "total" here is the result's own figure over all methods. The column and the
                  // chart use the same key on a single row, where it is the amount of one method.
                  return QStringLiteral("Total: ") + ReportFormat::rp(result.value(QStringLiteral("total")))
                      + QStringLiteral(" (MDR: ") + ReportFormat::rp(result.value(QStringLiteral("total_mdr")))
                      + QLatin1Char(')');
              },
          .fetcher = byRange(reports, &LocalReportService::payments),
          .chartType = ReportChartType::Donut,
          .chartLabelKey = QStringLiteral("method_name"),
          .chartValueKey = QStringLiteral("total") }
{ }
