#include "services/shifts/dashboard_figures.h"

#include "services/shifts/payment_split.h"
#include "store/sales/sale_takings.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <algorithm>
#include <cmath>

namespace {

QString boundaryText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

int digitsAt(const QString &text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (!c.isDigit())
            return -1;
        value = value * 10 + c.digitValue();
    }
    return value;
}

} // namespace

namespace DashboardFiguresRules {

Bounds bounds(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight(local.date(), QTime(0, 0));
    const QDateTime monday = midnight.addDays(-(local.date().dayOfWeek() - 1));
    // Calendar days, not 24-hour steps: a day with a clock change still ends
    // at the next midnight.
    return { boundaryText(midnight), boundaryText(midnight.addDays(1)), boundaryText(monday),
        boundaryText(monday.addDays(7)) };
}

std::optional<StoredTime> readStoredTime(const std::optional<QString> &createdAt)
{
    if (!createdAt)
        return std::nullopt;
    const QString &text = *createdAt;
    // The stored form, read straight from its digits: thousands of rows a load.
    if (text.size() == 23 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char('T')
        && text.at(13) == QLatin1Char(':') && text.at(19) == QLatin1Char('.')) {
        const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
        const int hour = digitsAt(text, 11, 2);
        if (date.isValid() && hour >= 0 && hour < 24)
            return StoredTime { date, hour };
    }
    // A zone written in the text keeps its own wall clock.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = IsoTime::parse(text);
    if (!time.isValid())
        return std::nullopt;
    return StoredTime { time.date(), time.time().hour() };
}

void addWeekRow(const SalesFiguresStore::DayRow &row, std::array<double, 7> &weekly, DashboardSaleReader &reader)
{
    if (row.grandTotalNotNumber)
        return;
    const std::optional<StoredTime> time = readStoredTime(row.paidAt);
    if (!time)
        return;
    weekly[size_t(time->date.dayOfWeek() - 1)] += SaleTakings::kept(reader.read(row));
}

double maxWeekly(const std::array<double, 7> &weekly)
{
    const double highest = *std::max_element(weekly.cbegin(), weekly.cend());
    return highest > 0 ? highest : 1;
}

QString plateEmoji()
{
    return QString::fromUtf8("\xF0\x9F\x8D\xBD\xEF\xB8\x8F");
}

TodayTally::TodayTally(DashboardSaleReader::Readers readers) : m_reader(readers)
{ }

bool TodayTally::add(const SalesFiguresStore::DayRow &row)
{
    if (row.grandTotalNotNumber)
        return false;
    const Transaction &kept = m_reader.read(row);
    const double amount = SaleTakings::kept(kept);
    total += amount;
    if (!m_reader.billRemainder())
        ++count;

    // The row's own split, then only the share it kept: a refund gives
    // back its cash part (what left the drawer) from the cash, the rest
    // from the other payments.
    PaymentSplit::Shares shares;
    PaymentSplit::Sale sale;
    sale.grandTotal = row.grandTotal.value_or(0);
    sale.payments = row.payments;
    sale.billRest = row.billRest;
    sale.names = &names;
    const double settled = SaleTakings::settled(kept);
    if (settled > 0 && row.refundedAmount > 0) {
        PaymentSplit::Shares paid;
        PaymentSplit::dashboard(sale, paid);
        const double all = paid.cash + paid.nonCash();
        const double given = all == settled ? settled - amount : all * (1 - amount / settled);
        sale.given = SaleTakings::givenByGroup(paid.cash, paid.nonCash(), given, row.refundedCash);
        sale.cashPaid = paid.cash;
        sale.otherPaid = paid.nonCash();
    }
    PaymentSplit::dashboard(sale, shares);
    cash += shares.cash;
    nonCash += shares.nonCash();
    PaymentSplit::Shares merged;
    merged.byLabel = std::move(labels);
    for (const auto &[label, paid] : std::as_const(shares.byLabel))
        merged.addToLabel(label, paid);
    labels = std::move(merged.byLabel);

    // The outlet's clock: a till set to another zone (often UTC) would put
    // the afternoon's sales in the morning's hours.
    if (const std::optional<int> hour = outletHour(row.paidAt))
        hourly[QStringLiteral("%1:00").arg(*hour, 2, 10, QLatin1Char('0'))] += amount;

    for (const DashboardSaleReader::Good &good : m_reader.goods()) {
        ProductSum &sum = product(good.name);
        sum.qty += good.units;
        sum.revenue += good.units * good.price;
    }
    takeBackRefunded(row.refundedItems);
    return true;
}

std::optional<int> TodayTally::outletHour(const std::optional<QString> &createdAt)
{
    if (!createdAt)
        return std::nullopt;
    const QDateTime time = m_times.parse(*createdAt);
    if (!time.isValid())
        return std::nullopt;
    // The outlet's clock keeps one offset all year (DateFormatter::
    // inOutletZone); counted as a number, as a day's rows are thousands.
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    const qint64 outletMs = time.toMSecsSinceEpoch() + qint64(DateFormatter::kOutletUtcOffsetSeconds) * 1000;
    return int((outletMs % kDayMs + kDayMs) % kDayMs / (3600 * 1000));
}

TodayTally::ProductSum &TodayTally::product(std::string_view utf8Name)
{
    auto at = m_productAt.find(utf8Name);
    if (at == m_productAt.end()) {
        at = m_productAt.emplace(std::string(utf8Name), m_products.size()).first;
        m_products.append({ QString::fromUtf8(utf8Name.data(), qsizetype(utf8Name.size())), 0, 0.0 });
    }
    return m_products[at->second];
}

void TodayTally::takeBackRefunded(const QList<TransactionItem> &refunded)
{
    for (const TransactionItem &line : refunded) {
        const QByteArray name = line.productName.toUtf8();
        const auto found = m_productAt.find(std::string_view(name.constData(), size_t(name.size())));
        if (found == m_productAt.end())
            continue;
        ProductSum &sum = m_products[found->second];
        const int units = DashboardSaleReader::wholeUnits(line.quantity);
        sum.qty -= units;
        sum.revenue -= units * line.price;
    }
}

QList<DashboardTopProduct> TodayTally::topProducts() const
{
    QList<ProductSum> ranked = m_products;
    // Stable: products sold equally keep the order they were first met in.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const ProductSum &a, const ProductSum &b) { return a.qty > b.qty; });
    QList<DashboardTopProduct> top;
    for (const ProductSum &p : std::as_const(ranked)) {
        // A product every unit of which was given back sold nothing.
        if (p.qty <= 0 || top.size() == 5)
            break;
        top.append({ p.name, plateEmoji(), p.qty, p.revenue });
    }
    return top;
}

} // namespace DashboardFiguresRules
