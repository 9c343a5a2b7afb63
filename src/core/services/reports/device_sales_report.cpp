#include "services/reports/device_sales_report.h"

#include "models/transaction_json.h"
#include "store/sales/sale_takings.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <algorithm>
#include <array>

namespace {

const QString kUnknownProduct = QStringLiteral("Unknown");

// A number field of a line: absent or null gives `fallback`, a numeric text
// is read, anything else makes the line unreadable.
std::optional<double> deviceLineNumber(const OrderedJson &line, const char *key, double fallback)
{
    const auto found = line.find(key);
    if (found == line.end() || found->is_null())
        return fallback;
    if (found->is_number())
        return found->get<double>();
    if (found->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// What the takings rules read of a stored row.
Transaction deviceTakingsOf(const ReportStore::DeviceSale &sale)
{
    Transaction kept(QString(), QString(), QString(), QString(), QString(),
        TransactionJson::decodeItems(sale.items, QStringLiteral("laporan perangkat")), 0, 0,
        sale.grandTotal.value_or(0),
        TransactionJson::decodePayments(sale.payments, QStringLiteral("laporan perangkat")));
    kept.status = sale.status;
    kept.refundedAmount = sale.refundedAmount;
    return kept;
}

QList<DeviceSalesReport::ProductRow> deviceTop(QList<DeviceSalesReport::ProductRow> rows, bool byRevenue)
{
    std::stable_sort(rows.begin(), rows.end(),
        [byRevenue](const auto &a, const auto &b) { return byRevenue ? a.revenue > b.revenue : a.qty > b.qty; });
    if (rows.size() > DeviceSalesReport::kTopProducts)
        rows.resize(DeviceSalesReport::kTopProducts);
    return rows;
}

} // namespace

QString DeviceSalesReport::boundText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

QDate DeviceSalesReport::monthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

std::optional<QString> DeviceSalesReport::hourKey(const QString &storedTime)
{
    // The time's own clock fields: a text with a zone reads in UTC, as stored.
    const QDateTime time = IsoTime::parse(storedTime);
    if (!time.isValid())
        return std::nullopt;
    return QStringLiteral("%1:00").arg(time.time().hour(), 2, 10, QLatin1Char('0'));
}

void DeviceSalesReport::addLines(const std::optional<QString> &items, ProductTally &tally)
{
    if (!items)
        return;
    const Result<OrderedJson> parsed = JsonUtil::parse(items->toUtf8());
    if (!parsed || !parsed->is_array())
        return;
    for (const OrderedJson &line : *parsed) {
        if (!line.is_object())
            return;
        if (const auto id = line.find("productId"); id != line.end() && id->is_string()
            && QString::fromStdString(id->get<std::string>()).startsWith(SaleTakings::kRemainderPrefix))
            continue;
        QString name = kUnknownProduct;
        if (const auto found = line.find("productName"); found != line.end() && !found->is_null()) {
            if (!found->is_string())
                return;
            name = QString::fromStdString(found->get<std::string>());
        }
        const std::optional<double> quantity = deviceLineNumber(line, "quantity", 1);
        const std::optional<double> price = deviceLineNumber(line, "price", 0);
        if (!quantity || !price)
            return;
        auto index = tally.at.constFind(name);
        if (index == tally.at.constEnd()) {
            index = tally.at.insert(name, tally.rows.size());
            tally.rows.append(ProductRow { name, 0, 0 });
        }
        ProductRow &row = tally.rows[*index];
        row.qty += *quantity;
        row.revenue += *quantity * *price;
    }
}

void DeviceSalesReport::takeBackRefunded(const QList<TransactionItem> &refundedItems, ProductTally &tally)
{
    for (const TransactionItem &line : refundedItems) {
        const auto index = tally.at.constFind(line.productName);
        if (index == tally.at.constEnd())
            continue;
        ProductRow &row = tally.rows[*index];
        row.qty -= line.quantity;
        row.revenue -= line.quantity * line.price;
    }
}

DeviceSalesReport::Daily DeviceSalesReport::daily(
    const QList<ReportStore::DeviceSale> &paid, int voidCount, const QList<ReportStore::DeviceCashEntry> &cash)
{
    Daily day;
    for (const ReportStore::DeviceCashEntry &entry : cash) {
        if (entry.type == QLatin1String("in"))
            day.cashIn += entry.amount.value_or(0);
        else if (entry.type == QLatin1String("out"))
            day.cashOut += entry.amount.value_or(0);
    }
    ProductTally products;
    for (const ReportStore::DeviceSale &sale : paid) {
        const Transaction kept = deviceTakingsOf(sale);
        const double total = SaleTakings::kept(kept);
        day.totalRevenue += total;
        if (!SaleTakings::carriesBillRemainder(kept))
            ++day.totalTx;
        addLines(sale.items, products);
        takeBackRefunded(sale.refundedItems, products);
        const std::optional<QString> time = sale.paidAt ? sale.paidAt : sale.createdAt;
        if (const std::optional<QString> key = time ? hourKey(*time) : std::nullopt)
            day.hourly[*key] += total;
    }
    day.voidCount = voidCount;
    day.avgPerTx = day.totalTx >= 1 ? day.totalRevenue / day.totalTx : 0;
    day.topProducts = deviceTop(std::move(products.rows), false);
    return day;
}

int DeviceSalesReport::averageDayCount(const QDate &month, const QDate &today)
{
    if (monthStart(month) == monthStart(today))
        return today.day();
    return month.daysInMonth();
}

DeviceSalesReport::Monthly DeviceSalesReport::monthly(
    const QList<ReportStore::DeviceSale> &paid, const QDate &month, const QDate &today)
{
    Monthly result;
    ProductTally products;
    // Days in the order their first sale came, for the tie rule of the best day.
    QList<int> dayOrder;
    IsoTime::ManyReader times;
    for (const ReportStore::DeviceSale &sale : paid) {
        const Transaction kept = deviceTakingsOf(sale);
        const double total = SaleTakings::kept(kept);
        result.totalRevenue += total;
        if (!SaleTakings::carriesBillRemainder(kept))
            ++result.totalTx;
        if (sale.createdAt) {
            const QDateTime created = times.parse(*sale.createdAt);
            if (created.isValid()) {
                const int dayOfMonth = created.date().day();
                if (!result.dailyRevenue.contains(dayOfMonth))
                    dayOrder.append(dayOfMonth);
                result.dailyRevenue[dayOfMonth] += total;
            }
        }
        addLines(sale.items, products);
        takeBackRefunded(sale.refundedItems, products);
    }
    result.daysInMonth = month.daysInMonth();
    for (const int dayOfMonth : dayOrder) {
        const double revenue = result.dailyRevenue.value(dayOfMonth);
        // ">=": between equal days the one entered later wins.
        if (!result.bestDay || revenue >= result.bestDay->second)
            result.bestDay = std::make_pair(dayOfMonth, revenue);
    }
    result.topProducts = deviceTop(std::move(products.rows), true);
    result.avgPerDay = result.totalRevenue / averageDayCount(month, today);
    return result;
}

QString DeviceSalesReport::dayLabel(const QDate &selected, const QDate &today)
{
    const QString date = DateFormatter::formatDate(QDateTime(selected, QTime(0, 0)));
    return selected == today ? QStringLiteral("Hari Ini — ") + date : date;
}

QString DeviceSalesReport::monthLabel(const QDate &month)
{
    static constexpr std::array<const char *, 12> kMonthNames { "Januari", "Februari", "Maret", "April", "Mei", "Juni",
        "Juli", "Agustus", "September", "Oktober", "November", "Desember" };
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonthNames[size_t(month.month() - 1)])).arg(month.year());
}

QList<double> DeviceSalesReport::hourBars(const QMap<QString, double> &hourly)
{
    QList<double> bars;
    for (int hour = kFirstChartHour; hour <= kLastChartHour; ++hour)
        bars << hourly.value(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), 0);
    return bars;
}

QList<double> DeviceSalesReport::dayPoints(const QMap<int, double> &dailyRevenue, int daysInMonth)
{
    QList<double> points;
    for (int dayOfMonth = 1; dayOfMonth <= daysInMonth; ++dayOfMonth)
        points << dailyRevenue.value(dayOfMonth, 0);
    return points;
}
