#pragma once

#include "models/payment_method_names.h"
#include "models/transaction.h"
#include "services/shifts/dashboard_sale_reader.h"
#include "store/sales/sales_figures_store.h"
#include "utils/iso_time.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// One of today's best sellers on the owner's dashboard.
struct DashboardTopProduct
{
    QString name;
    QString emoji;
    int qty = 0;
    double revenue = 0;
};

// Everything one dashboard load shows: the selling figures of this till's
// own database for the local calendar day and week (the closing hour plays
// no part), and the newest sales of any status.
struct DashboardFigures
{
    QList<Transaction> recentTransactions;
    double todayTotal = 0;
    int todayCount = 0;
    // Monday (0) to Sunday (6).
    std::array<double, 7> weeklySales {};
    double maxWeekly = 0;
    QList<DashboardTopProduct> topProducts;
    double cashTotal = 0;
    double nonCashTotal = 0;
    int voidCount = 0;
    // "HH:00" to the amount sold in that hour.
    QMap<QString, double> hourlySales;
    // Label to amount, in the order labels were first met.
    QList<std::pair<QString, double>> paymentBreakdown;
};

// The dashboard's rules as pure functions over stored rows.
namespace DashboardFiguresRules {

// Boundaries written like stored createdAt texts ("2025-01-08T00:00:00.000"),
// so the database compares them as text. The day ends at the next midnight,
// the week (from Monday's midnight) at the midnight seven days later; each
// end is exclusive.
struct Bounds
{
    QString dayStart;
    QString dayEnd;
    QString weekStart;
    QString weekEnd;
};
Bounds bounds(const QDateTime &now);

// The wall-clock date and hour of a stored createdAt, in the zone the text
// carries (a stored local time carries none); none when it cannot be read.
struct StoredTime
{
    QDate date;
    int hour = 0;
};
std::optional<StoredTime> readStoredTime(const std::optional<QString> &createdAt);

// Adds what a paid sale of the week kept to its weekday; a row without a
// readable time or whose total is no number is skipped.
void addWeekRow(const SalesFiguresStore::DayRow &row, std::array<double, 7> &weekly, DashboardSaleReader &reader);

// Today's paid sales, row by row: what they kept (the change of a cash
// tender and what refunds gave back never count, a bill paid in parts is
// one sale), the dashboard's cash/non-cash split of it with its labels, the
// amount per hour and the units per product.
class TodayTally
{
public:
    explicit TodayTally(DashboardSaleReader::Readers readers = DashboardSaleReader::Readers::Bytes);

    // Fails on a total that is no number: the load ends there.
    bool add(const SalesFiguresStore::DayRow &row);
    // The five products sold most by units; revenue does not rank.
    QList<DashboardTopProduct> topProducts() const;

    double total = 0;
    int count = 0;
    double cash = 0;
    double nonCash = 0;
    QMap<QString, double> hourly;
    QList<std::pair<QString, double>> labels;
    // The outlet's names of its methods, for labels that name nothing.
    PaymentMethodNames names;

private:
    struct ProductSum
    {
        QString name;
        int qty = 0;
        double revenue = 0;
    };
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
    };

    std::optional<int> outletHour(const std::optional<QString> &createdAt);
    ProductSum &product(std::string_view utf8Name);
    void takeBackRefunded(const QList<TransactionItem> &refunded);

    DashboardSaleReader m_reader;
    // Products in the order first met, found by the name's UTF-8 bytes.
    QList<ProductSum> m_products;
    std::unordered_map<std::string, qsizetype, NameHash, std::equal_to<>> m_productAt;
    IsoTime::ManyReader m_times; // a day's rows, thousands on a busy day
};

// The week's highest day total, but 1 when nothing sold, so a scale is never 0.
double maxWeekly(const std::array<double, 7> &weekly);

// The plate with cutlery (U+1F37D U+FE0F) every top product shows.
QString plateEmoji();

} // namespace DashboardFiguresRules
