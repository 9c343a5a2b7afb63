#pragma once

#include "models/drawer_cash.h"
#include "models/sale_json_scanner.h"
#include "models/transaction.h"
#include "services/reports/device_sale_lines.h"
#include "services/shifts/payment_split.h"
#include "store/reports/device_report_store.h"
#include "store/sales/sale_takings.h"
#include "utils/iso_time.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The device's own sales report: one day or one month of this till's
// database, read with queries of its own rather than through the report
// engine. The tallies take the sales one by one as the store reads them;
// the service runs them on a worker.
//
// Money is what each sale kept (SaleTakings): a bill paid in parts is one
// sale, a refund comes off once. The drawer lines are this till's alone and
// add up as its closing does:
//   opening cash of the day's shifts + cash its sales took (refunded ones
//   included) + cash in - cash out (a refund's cash share among the outs).
class DeviceSalesReport
{
public:
    struct ProductRow
    {
        QString name;
        double qty = 0;
        double revenue = 0;
    };

    // Product rows in order of first sight, with an index by the name's
    // UTF-8 bytes (the lines are read as bytes; a QString is made once per
    // product, not once per line). A month asks it some 150,000 times: the
    // index is open addressing over a power-of-two table with a hash taken a
    // word at a time, so a line costs no division and no allocation.
    class ProductTally
    {
    public:
        QList<ProductRow> rows;

        void add(std::string_view utf8Name, double qty, double revenue);

    private:
        struct Slot
        {
            uint64_t hash = 0;
            // -1 while the slot is free.
            qsizetype row = -1;
            std::string name;
        };
        static uint64_t hashOf(std::string_view utf8Name);
        void index(uint64_t hash, std::string name, qsizetype row);

        std::vector<Slot> m_slots;
    };

    struct Daily
    {
        double totalRevenue = 0;
        int totalTx = 0;
        double avgPerTx = 0;
        int voidCount = 0;
        // The drawer of this till over the day.
        double openingCash = 0;
        double cashSales = 0;
        double cashIn = 0;
        double cashOut = 0;
        // "HH:00" on the outlet's clock to what the hour's sales kept.
        QMap<QString, double> hourly;
        // By quantity, largest first, at most 10.
        QList<ProductRow> topProducts;

        // What this till's drawer should hold, in whole rupiah as the closing states it.
        double expectedCash() const { return DrawerCash::expected(openingCash, cashSales, cashIn, cashOut); }
    };

    struct Monthly
    {
        double totalRevenue = 0;
        int totalTx = 0;
        double avgPerDay = 0;
        // Day of month and its revenue; absent when no day has sales.
        std::optional<std::pair<int, double>> bestDay;
        QMap<int, double> dailyRevenue;
        int daysInMonth = 30;
        // By revenue, largest first, at most 10.
        QList<ProductRow> topProducts;
    };

    // The shift running on this till now, as the sign-in holds it.
    struct Till
    {
        QString deviceId;
        std::optional<QDateTime> shiftStart;
        double openingCash = 0;
    };

    static constexpr int kTopProducts = 10;
    // The hours that get a bar; earlier sales count everywhere else.
    static constexpr int kFirstChartHour = 8;
    static constexpr int kLastChartHour = 23;

    // One stored sale as the takings rules read it (SaleTakings), each of
    // its lists read once, from the bytes. A sale none of whose refunds gave
    // anything back keeps all it took, so its payments are read for their
    // amounts alone (SaleJsonScanner::tenders) and its lines for the four
    // fields counted (DeviceSaleLines); a refunded one is read whole
    // (SaleJsonScanner), its refunds applied to its lines, and its goods
    // netted by SaleTakings::keptLines. A text the byte readers decline goes
    // to the general reader. Not copyable: it keeps the texts that repeat
    // from sale to sale.
    class SaleReader
    {
    public:
        struct Kept
        {
            // The status keeps money (PaidSale); else the sale counts nowhere
            // but in the drawer, when it was refunded.
            bool keptMoney = false;
            bool refunded = false;
            // What it kept: settled less refunded.
            double amount = 0;
            // The row carries the rest of a bill, counted as a sale by its first part.
            bool billRemainder = false;
        };
        enum class Readers {
            // The byte readers first, as the report reads.
            Bytes,
            // Every sale read whole by the general reader: the reference the
            // byte readers agree with.
            General,
        };

        explicit SaleReader(QHash<QString, SaleTakings::Refunded> refunds, Readers readers = Readers::Bytes);
        SaleReader(const SaleReader &) = delete;
        SaleReader &operator=(const SaleReader &) = delete;

        Kept read(const DeviceReportStore::SaleRow &row);
        // The goods the sale last read kept into `tally`, each at its units
        // times its unit price; the line carrying the rest of a bill is no
        // product; a line without a name counts as "Unknown".
        void addGoods(ProductTally &tally) const;
        // The rest of the bill of the sale last read, when it is a part whose rest is stored.
        std::optional<double> billRest() const { return m_sale.billRest; }

    private:
        struct IdHash
        {
            using is_transparent = void;
            size_t operator()(std::string_view id) const { return std::hash<std::string_view> {}(id); }
        };
        void readStatus(std::string_view status);
        // What the refunds of the sale with this id gave back, if any were recorded.
        const SaleTakings::Refunded *refundOf(std::string_view id) const;

        Readers m_readers;
        QHash<QString, SaleTakings::Refunded> m_refunds;
        // The same refunds by the UTF-8 bytes of the sale's id: most sales
        // have none, and their ids are looked up without a QString.
        std::unordered_map<std::string, const SaleTakings::Refunded *, IdHash, std::equal_to<>> m_refundsById;
        SaleJsonScanner::TextMemo m_memo;
        Transaction m_sale;
        // The status last read and what it means; the rows of a read mostly
        // share one.
        std::optional<std::string> m_status;
        bool m_statusKeepsMoney = false;
        bool m_statusRefunded = false;
        std::vector<SaleJsonScanner::Tender> m_tenders;
        // The lines of a sale without refunds, read as bytes; valid while
        // its row is.
        std::vector<DeviceSaleLines::Line> m_lines;
        bool m_linesRead = false;
    };

    // The day's sales taken (paid, or created when unpaid) between its
    // midnights, as the store reads them: the paid and the refunded ones.
    class DayTally
    {
    public:
        explicit DayTally(QHash<QString, SaleTakings::Refunded> refunds);
        void add(const DeviceReportStore::SaleRow &row);
        // The day with its voids, its cash entries and this till's shifts
        // (closed ones begun that day, and the running one when it began
        // that day) counted in.
        Daily finish(const QDate &day, int voidCount, const QList<DeviceReportStore::CashEntry> &cash,
            const QList<DeviceReportStore::Shift> &closedShifts, const Till &till);

    private:
        SaleReader m_reader;
        IsoTime::ManyReader m_times;
        ProductTally m_products;
        PaymentSplit::Shares m_drawer;
        // What each hour of the outlet's clock kept, and which hours had sales.
        std::array<double, 24> m_hours {};
        std::array<bool, 24> m_hourSeen {};
        Daily m_day;
    };

    // The month's paid sales, created within it, counted on the day of
    // their creation.
    class MonthTally
    {
    public:
        explicit MonthTally(QHash<QString, SaleTakings::Refunded> refunds);
        void add(const DeviceReportStore::SaleRow &row);
        // `today` decides the day count of the average.
        Monthly finish(const QDate &month, const QDate &today);

    private:
        SaleReader m_reader;
        IsoTime::ManyReader m_times;
        ProductTally m_products;
        // Days in the order their first sale came, for the tie rule of the best day.
        QList<int> m_dayOrder;
        Monthly m_month;
    };

    // The stored-time text of local midnight of `day`: "2026-12-13T00:00:00.000".
    static QString boundText(const QDate &day);
    // First day of the month of `day`.
    static QDate monthStart(const QDate &day);

    // The opening cash of this till's shifts begun on `day` (local time):
    // the closed ones as stored and the running one, each shift once
    // however many rows tell of it.
    static double openingCash(const QDate &day, const QList<DeviceReportStore::Shift> &closedShifts, const Till &till);

    // The days the month's revenue is spread over: days begun so far in the
    // current month, every day of a past one.
    static int averageDayCount(const QDate &month, const QDate &today);
    // "HH:00" of a stored time on the outlet's clock (DateFormatter::
    // inOutletZone), so a till set to another zone still charts the
    // outlet's hours; nullopt when it does not read as a time.
    static std::optional<QString> hourKey(const QString &storedTime, IsoTime::ManyReader &times);
    static std::optional<int> outletHour(const QString &storedTime, IsoTime::ManyReader &times);
    // The lines of an items text the byte reader declines, read leniently:
    // absent fields take their defaults (quantity 1, price 0), numeric texts
    // read as numbers, and a line that cannot be read ends the sale's lines
    // (earlier ones stay).
    static QList<TransactionItem> lenientLines(std::string_view items);

    // --- what the screen shows -------------------------------------------------
    // "Hari Ini — 10 Mar 2026" on today, else "10 Mar 2026".
    static QString dayLabel(const QDate &selected, const QDate &today);
    // "Maret 2026".
    static QString monthLabel(const QDate &month);
    // The next day or month exists only up to today's.
    static bool canStepDay(const QDate &selected, const QDate &today) { return selected < today; }
    static bool canStepMonth(const QDate &month, const QDate &today) { return monthStart(month) < monthStart(today); }
    // One value per chart hour, 08 to 23, 0 where the hour has no sales.
    static QList<double> hourBars(const QMap<QString, double> &hourly);
    // One value per day 1..daysInMonth, 0 where the day has no sales.
    static QList<double> dayPoints(const QMap<int, double> &dailyRevenue, int daysInMonth);
    // The value axis reaches 1.2 times the largest value; grid lines stand
    // every quarter of it, every 1 when it is 0.
    static double axisTop(double largest) { return largest > 0 ? largest * 1.2 : 1; }
    static double gridStep(double largest) { return largest > 0 ? largest / 4 : 1; }
};
