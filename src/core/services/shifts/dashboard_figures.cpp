#include "services/shifts/dashboard_figures.h"

#include "models/transaction_json.h"
#include "services/shifts/payment_split.h"
#include "store/sales/sale_takings.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// A quantity as a whole number of units; out-of-range values are held at the
// int bounds rather than overflowing.
int truncatedUnits(double quantity)
{
    if (!std::isfinite(quantity))
        return 0;
    const double whole = std::trunc(quantity);
    constexpr double kMax = std::numeric_limits<int>::max();
    return int(std::clamp(whole, -kMax, kMax));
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

Transaction saleOf(const SalesFiguresStore::DayRow &row)
{
    Transaction sale(QString(), QString(), QString(), QString(), QString(),
        TransactionJson::decodeItems(row.items, QStringLiteral("dashboard")), 0, 0, row.grandTotal.value_or(0),
        row.payments ? TransactionJson::decodePayments(row.payments, QStringLiteral("dashboard")) : QList<Payment>());
    sale.status = row.status;
    sale.refundedAmount = row.refundedAmount;
    sale.refundedItems = row.refundedItems;
    return sale;
}

void addWeekRow(const SalesFiguresStore::DayRow &row, std::array<double, 7> &weekly)
{
    if (row.grandTotalNotNumber)
        return;
    const std::optional<StoredTime> time = readStoredTime(row.paidAt);
    if (!time)
        return;
    weekly[size_t(time->date.dayOfWeek() - 1)] += SaleTakings::kept(saleOf(row));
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

bool TodayTally::add(const SalesFiguresStore::DayRow &row)
{
    if (row.grandTotalNotNumber)
        return false;
    const Transaction kept = saleOf(row);
    const double amount = SaleTakings::kept(kept);
    total += amount;
    if (!SaleTakings::carriesBillRemainder(kept))
        ++count;

    // The row's own split, then only the share it kept: a refund gives
    // back from every payment in proportion.
    PaymentSplit::Shares shares;
    PaymentSplit::Sale sale;
    sale.grandTotal = row.grandTotal.value_or(0);
    if (row.payments)
        sale.payments = row.payments->toUtf8();
    PaymentSplit::dashboard(sale, shares);
    const double settled = SaleTakings::settled(kept);
    const double ratio = settled > 0 && row.refundedAmount > 0 ? amount / settled : 1.0;
    cash += shares.cash * ratio;
    nonCash += shares.nonCash() * ratio;
    PaymentSplit::Shares merged;
    merged.byLabel = std::move(labels);
    for (const auto &[label, paid] : std::as_const(shares.byLabel))
        merged.addToLabel(label, paid * ratio);
    labels = std::move(merged.byLabel);

    // The outlet's clock: a till set to another zone (often UTC) would put
    // the afternoon's sales in the morning's hours.
    if (const std::optional<int> hour = outletHour(row.paidAt))
        hourly[QStringLiteral("%1:00").arg(*hour, 2, 10, QLatin1Char('0'))] += amount;

    if (row.items)
        addItems(*row.items);
    takeBackRefunded(kept.refundedItems);
    return true;
}

std::optional<int> TodayTally::outletHour(const std::optional<QString> &createdAt)
{
    if (!createdAt)
        return std::nullopt;
    const QDateTime time = m_times.parse(*createdAt);
    if (!time.isValid())
        return std::nullopt;
    return DateFormatter::inOutletZone(time).time().hour();
}

void TodayTally::takeBackRefunded(const QList<TransactionItem> &refunded)
{
    for (const TransactionItem &line : refunded) {
        const auto found = std::find_if(
            m_products.begin(), m_products.end(), [&line](const ProductSum &p) { return p.name == line.productName; });
        if (found == m_products.end())
            continue;
        const int units = truncatedUnits(line.quantity);
        found->qty -= units;
        found->revenue -= units * line.price;
    }
}

void TodayTally::addItems(const QString &itemsText)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(itemsText.toUtf8());
    if (!parsed || !parsed->is_array())
        return;
    for (const OrderedJson &item : *parsed) {
        if (!item.is_object())
            return;
        QString name = QStringLiteral("Unknown");
        int qty = 1;
        double price = 0;
        // The rest of a bill paid in parts is money, not a product.
        const auto idAt = item.find("productId");
        if (idAt != item.end() && idAt->is_string()
            && QString::fromStdString(idAt->get<std::string>()).startsWith(SaleTakings::kRemainderPrefix))
            continue;
        const auto nameAt = item.find("productName");
        if (nameAt != item.end() && !nameAt->is_null()) {
            if (!nameAt->is_string())
                return;
            name = QString::fromStdString(nameAt->get<std::string>());
        }
        const auto qtyAt = item.find("quantity");
        if (qtyAt != item.end() && !qtyAt->is_null()) {
            if (!qtyAt->is_number())
                return;
            qty = truncatedUnits(qtyAt->get<double>());
        }
        const auto priceAt = item.find("price");
        if (priceAt != item.end() && !priceAt->is_null()) {
            if (!priceAt->is_number())
                return;
            price = priceAt->get<double>();
        }
        auto found = std::find_if(
            m_products.begin(), m_products.end(), [&name](const ProductSum &p) { return p.name == name; });
        if (found == m_products.end()) {
            m_products.append({ name, 0, 0.0 });
            found = m_products.end() - 1;
        }
        found->qty += qty;
        found->revenue += qty * price;
    }
}

QList<DashboardTopProduct> TodayTally::topProducts() const
{
    QList<ProductSum> ranked = m_products;
    // Stable: products sold equally keep the order they were first met in.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const ProductSum &a, const ProductSum &b) { return a.qty > b.qty; });
    QList<DashboardTopProduct> top;
    for (const ProductSum &p : ranked.first(std::min<qsizetype>(5, ranked.size())))
        top.append({ p.name, plateEmoji(), p.qty, p.revenue });
    return top;
}

} // namespace DashboardFiguresRules
