/*
 * Turns stored sale rows into the figures of a day or month report. A tally's add hands each row
 * to its SaleReader, which works out what the sale kept; the tally then sums the money, places it
 * on an hour or a day, and has addGoods put the lines into a ProductTally. The reader holds one
 * sale at a time, so addGoods and billRest answer for the row last read and must be called before
 * the next read, while that row's text is still there. finish moves the sums out, adds what does
 * not come from sales, and ranks the products. The static rules below the tallies cover dates,
 * opening cash, lenient lines and chart values.
 */
#include "services/reports/device_sales_report.h"

#include "models/transaction_json.h"
#include "store/sales/paid_sale.h"
#include "utils/date_formatter.h"
#include "utils/json_util.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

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
        // The whole trimmed text must be a number: " 2.5 " gives 2.5, while "2,5" and an empty
        // text fail and make the line unreadable.
        const double value = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// Takes the rows by value so that a tally can move its list in. The stable sort leaves equal
// products in order of first sight, so when the tenth and eleventh tie, the one seen first stays
// in the list.
QList<DeviceSalesReport::ProductRow> deviceTop(QList<DeviceSalesReport::ProductRow> rows, bool byRevenue)
{
    std::stable_sort(rows.begin(), rows.end(),
        [byRevenue](const auto &a, const auto &b) { return byRevenue ? a.revenue > b.revenue : a.qty > b.qty; });
    if (rows.size() > DeviceSalesReport::kTopProducts)
        rows.resize(DeviceSalesReport::kTopProducts);
    return rows;
}

std::string_view deviceRemainderPrefix()
{
    return std::string_view(SaleTakings::kRemainderPrefix.data(), size_t(SaleTakings::kRemainderPrefix.size()));
}

QString deviceText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The day of the month of a stored creation time. The till's own form
// ("2026-03-10T09:15:00.000", local) is read from its digits: a month is
// thousands of rows. Any other form is parsed, a zone in it kept.
std::optional<int> deviceDayOfMonth(std::string_view stored, IsoTime::ManyReader &times)
{
    // The length is tested first, so that the fixed positions read here and below lie inside the
    // text.
    if (stored.size() == 23 && stored[4] == '-' && stored[7] == '-' && stored[10] == 'T' && stored[13] == ':'
        && stored[19] == '.') {
        const auto digit = [&stored](size_t at) { return stored[at] >= '0' && stored[at] <= '9'; };
        if (digit(0) && digit(1) && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
            const int day = (stored[8] - '0') * 10 + (stored[9] - '0');
            // A date that does not exist, such as 2026-02-30, is not answered with day 30 here but
            // falls through to the parser.
            if (QDate::isValid(
                    (stored[0] - '0') * 1000 + (stored[1] - '0') * 100 + (stored[2] - '0') * 10 + (stored[3] - '0'),
                    (stored[5] - '0') * 10 + (stored[6] - '0'), day))
                return day;
        }
    }
    const QDateTime time = times.parse(deviceText(stored));
    if (!time.isValid())
        return std::nullopt;
    return time.date().day();
}

} // namespace

uint64_t DeviceSalesReport::ProductTally::hashOf(std::string_view utf8Name)
{
    // Multiply-and-fold over whole words: names are short, and only the
    // spread over the table matters.
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    // Starting from the length separates names whose last word packs to the same value, such as
    // one that merely has a zero byte more. Equal hashes still do not prove equal names, so add
    // compares the bytes as well.
    uint64_t hash = utf8Name.size() * kMix;
    size_t at = 0;
    for (; at + 8 <= utf8Name.size(); at += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, because the bytes of a name need not be
        // aligned for a 64-bit read.
        std::memcpy(&word, utf8Name.data() + at, sizeof word);
        hash = (hash ^ word) * kMix;
    }
    if (at < utf8Name.size()) {
        uint64_t tail = 0;
        // Packs the last 1 to 7 bytes: a name of 11 bytes is one whole word and then three bytes
        // shifted by 0, 8 and 16. The cast to unsigned char keeps bytes of non-ASCII letters from
        // being sign-extended over the others.
        for (size_t i = at; i < utf8Name.size(); ++i)
            tail |= uint64_t(static_cast<unsigned char>(utf8Name[i])) << (8 * (i - at));
        hash = (hash ^ tail) * kMix;
    }
    // The table takes its position from the low bits, while multiplication carries differences
    // upwards; the shift brings some of the high bits back down.
    return hash ^ (hash >> 29);
}

// Enters a name that add has not found; it does not look for duplicates itself. The row is the one
// about to be appended, so the count below is one more than rows holds at that moment.
void DeviceSalesReport::ProductTally::index(uint64_t hash, std::string name, qsizetype row)
{
    // At most half full, so a search meets a free slot soon.
    if ((rows.size() + 1) * 2 > qsizetype(m_slots.size())) {
        // The size goes 64, 128, 256 and so on. With 64 slots the 32nd product still fits (64 > 64
        // is false) and the 33rd doubles the table. Entering the old slots again calls this method
        // with the same row count and the larger table, so those calls do not grow it further.
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        for (Slot &slot : old) {
            if (slot.row >= 0)
                index(slot.hash, std::move(slot.name), slot.row);
        }
    }
    // The size is a power of two, so the mask stands in for a remainder.
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t(hash) & mask;
    // Steps to the next slot and wraps at the end; the loop ends because at least half of the
    // slots are free.
    while (m_slots[at].row >= 0)
        at = (at + 1) & mask;
    m_slots[at] = Slot { hash, row, std::move(name) };
}

void DeviceSalesReport::ProductTally::add(std::string_view utf8Name, double qty, double revenue)
{
    const uint64_t hash = hashOf(utf8Name);
    qsizetype row = -1;
    // Before the first product there is no table, and a mask made from size 0 would point outside
    // it.
    if (!m_slots.empty()) {
        const size_t mask = m_slots.size() - 1;
        // Slots are not freed one by one, so a free slot met on the way proves that the name is
        // not in the table.
        for (size_t at = size_t(hash) & mask; m_slots[at].row >= 0; at = (at + 1) & mask) {
            if (m_slots[at].hash == hash && m_slots[at].name == utf8Name) {
                row = m_slots[at].row;
                break;
            }
        }
    }
    if (row < 0) {
        row = rows.size();
        // Must come before the append: index decides on growth from the number of rows without
        // this one.
        index(hash, std::string(utf8Name), row);
        rows.append(ProductRow { deviceText(utf8Name), 0, 0 });
    }
    // Taken after the append, which may move the rows in memory.
    ProductRow &product = rows[row];
    product.qty += qty;
    product.revenue += revenue;
}

// --- SaleReader ------------------------------------------------------------------

DeviceSalesReport::SaleReader::SaleReader(QHash<QString, SaleTakings::Refunded> refunds, Readers readers)
    : m_readers(readers),
      m_refunds(std::move(refunds)),
      m_sale(QString(), QString(), QString(), QString(), QString(), {}, 0, 0, 0, {})
{
    // The pointers reach into m_refunds itself, so that hash must stay unchanged as long as the
    // reader lives; an insertion could move its entries and leave the pointers dangling.
    for (auto it = m_refunds.cbegin(); it != m_refunds.cend(); ++it)
        m_refundsById.emplace(it.key().toStdString(), &it.value());
}

void DeviceSalesReport::SaleReader::readStatus(std::string_view status)
{
    if (m_status && *m_status == status)
        return;
    // Kept as a copy, since the view belongs to the row and the next row is compared with it.
    m_status.emplace(status);
    m_sale.status = m_memo.text(status);
    m_statusKeepsMoney = SaleTakings::keptMoney(m_sale.status);
    m_statusRefunded = PaidSale::isRefunded(m_sale.status);
}

const SaleTakings::Refunded *DeviceSalesReport::SaleReader::refundOf(std::string_view id) const
{
    if (m_refundsById.empty())
        return nullptr;
    const auto found = m_refundsById.find(id);
    return found == m_refundsById.end() ? nullptr : found->second;
}

// m_sale is reused from row to row. Its payments and items are rewritten only when the byte
// readers did not deliver that list; otherwise they still hold an earlier sale's values, and
// m_linesRead tells addGoods to take m_lines instead.
DeviceSalesReport::SaleReader::Kept DeviceSalesReport::SaleReader::read(const DeviceReportStore::SaleRow &row)
{
    readStatus(row.status);
    m_sale.grandTotal = row.grandTotal.value_or(0);
    // Cleared for each row, or the refunds of the sale before would stick to one that has none.
    m_sale.refundedAmount = 0;
    m_sale.refundedCash = 0;
    m_sale.refundedItems.clear();

    // A sale whose refunds gave nothing back keeps what it took: its
    // payments' amounts and its lines' four fields say it all.
    const SaleTakings::Refunded *refund = refundOf(row.id);
    // A refund record can carry the rest of a bill with amount 0 and no items; the rest is taken
    // over while the sale still counts as untouched.
    m_sale.billRest = refund ? refund->billRest : std::nullopt;
    const bool untouched = !refund || (refund->amount == 0 && refund->items.isEmpty());
    bool tendersRead = false;
    m_linesRead = false;
    if (m_readers == Readers::Bytes && untouched) {
        // An absent list counts as read and empty. Payments and lines are tried separately, so one
        // declined text sends just that list down the slower path.
        tendersRead = row.payments ? SaleJsonScanner::tenders(*row.payments, m_tenders) : (m_tenders.clear(), true);
        m_linesRead = row.items ? DeviceSaleLines::read(*row.items, m_lines) : (m_lines.clear(), true);
    }
    // The general decoders take the id; a sale read wholly from bytes saves making this text.
    if (!tendersRead || !m_linesRead)
        m_sale.id = deviceText(row.id);
    if (!tendersRead) {
        m_sale.payments.clear();
        if (row.payments) {
            std::optional<QList<Payment>> payments;
            // Stays empty for Readers::General, which leads straight to decodePayments, as does a
            // text that the scanner declines.
            if (m_readers == Readers::Bytes)
                payments = SaleJsonScanner::payments(*row.payments, &m_memo);
            m_sale.payments = payments ? std::move(*payments)
                                       : TransactionJson::decodePayments(deviceText(*row.payments), m_sale.id);
        }
    }
    if (!m_linesRead) {
        m_sale.items.clear();
        if (row.items && m_readers == Readers::General) {
            m_sale.items = TransactionJson::decodeItems(deviceText(*row.items), m_sale.id);
        } else if (row.items) {
            // Reached by refunded sales and by lines that DeviceSaleLines declined. When the
            // scanner declines too, lenientLines still delivers the lines before the first
            // unreadable one.
            std::optional<QList<TransactionItem>> items = SaleJsonScanner::items(*row.items, &m_memo);
            m_sale.items = items ? std::move(*items) : lenientLines(*row.items);
        }
        // After the lines: a refund names the very line it gave back by its
        // place among them.
        if (refund)
            SaleTakings::applyRefunds(m_sale, m_refunds);
    }

    Kept kept;
    kept.keptMoney = m_statusKeepsMoney;
    kept.refunded = m_statusRefunded;
    if (m_linesRead) {
        kept.billRemainder = std::any_of(m_lines.cbegin(), m_lines.cend(),
            [](const DeviceSaleLines::Line &line) { return line.keptId.starts_with(deviceRemainderPrefix()); });
    } else {
        kept.billRemainder = SaleTakings::carriesBillRemainder(m_sale);
    }
    // Tenders are read just for sales with nothing given back, so what was settled is what was
    // kept, floored at 0. With a status that keeps no money, the amount on that path stays 0.
    if (!tendersRead)
        kept.amount = SaleTakings::kept(m_sale);
    else if (kept.keptMoney)
        kept.amount = std::max(0.0, SaleTakings::settled(m_tenders, m_sale.grandTotal, m_sale.status, m_sale.billRest));
    return kept;
}

// Must follow read while the row's text still exists, because the names in m_lines are views into
// it.
void DeviceSalesReport::SaleReader::addGoods(ProductTally &tally) const
{
    static constexpr std::string_view kUnknownName("Unknown");
    if (m_linesRead) {
        for (const DeviceSaleLines::Line &line : m_lines) {
            if (line.keptId.starts_with(deviceRemainderPrefix()))
                continue;
            // Revenue is computed from the line's own quantity and price: 3 at 15000 add 45000.
            tally.add(
                line.productName.empty() ? kUnknownName : line.productName, line.quantity, line.quantity * line.price);
        }
        return;
    }
    for (const SaleTakings::KeptLine &kept : SaleTakings::keptLines(m_sale)) {
        // Held in a local so that the view passed on stays valid through the call; the tally
        // copies the name when it is new.
        const QByteArray name
            = kept.line->productName.isEmpty() ? QByteArray(kUnknownName.data()) : kept.line->productName.toUtf8();
        tally.add(
            std::string_view(name.constData(), size_t(name.size())), kept.quantity, kept.quantity * kept.line->price);
    }
}

// --- DayTally --------------------------------------------------------------------

DeviceSalesReport::DayTally::DayTally(QHash<QString, SaleTakings::Refunded> refunds) : m_reader(std::move(refunds))
{ }

void DeviceSalesReport::DayTally::add(const DeviceReportStore::SaleRow &row)
{
    const SaleReader::Kept sale = m_reader.read(row);
    // The drawer counts as the closing does: the cash each sale took in,
    // refunded ones too, since their refunds leave through "out" entries.
    if (row.ofThisTill && (sale.keptMoney || sale.refunded)) {
        PaymentSplit::Sale split;
        split.grandTotal = row.grandTotal.value_or(0);
        if (row.paymentMethodType)
            split.paymentMethodType = deviceText(*row.paymentMethodType);
        if (row.payments)
            split.payments = QByteArray(row.payments->data(), qsizetype(row.payments->size()));
        // In this branch a sale that did not keep its money is a refunded one.
        split.refunded = !sale.keptMoney;
        split.billRest = m_reader.billRest();
        PaymentSplit::closing(split, m_drawer);
    }
    // Placed after the drawer, because a refunded sale counts there but not in revenue,
    // transactions, hours or products.
    if (!sale.keptMoney)
        return;
    m_day.totalRevenue += sale.amount;
    // A bill of 100000 paid as 60000 and a rest of 40000 adds 100000 to revenue but one
    // transaction.
    if (!sale.billRemainder)
        ++m_day.totalTx;
    m_reader.addGoods(m_products);
    // A sale whose time does not read stays in the totals but enters no hour, so the hours can add
    // up to less than the day's revenue.
    if (const std::optional<std::string_view> time = row.paidAt ? row.paidAt : row.createdAt) {
        if (const std::optional<int> hour = outletHour(deviceText(*time), m_times)) {
            m_hours[size_t(*hour)] += sale.amount;
            // Tracked apart from the amount, so that an hour whose sales kept 0 still gets its
            // entry.
            m_hourSeen[size_t(*hour)] = true;
        }
    }
}

DeviceSalesReport::Daily DeviceSalesReport::DayTally::finish(const QDate &day, int voidCount,
    const QList<DeviceReportStore::CashEntry> &cash, const QList<DeviceReportStore::Shift> &closedShifts,
    const Till &till)
{
    Daily result = std::move(m_day);
    m_day = Daily {};
    // Another till's entries (pulled from the cloud) are another drawer's;
    // "refund" records repeat what the refund's "out" entry took.
    for (const DeviceReportStore::CashEntry &entry : cash) {
        if (!entry.ofThisTill)
            continue;
        if (entry.type == QLatin1String("in"))
            result.cashIn += entry.amount.value_or(0);
        else if (entry.type == QLatin1String("out"))
            result.cashOut += entry.amount.value_or(0);
    }
    for (int hour = 0; hour < 24; ++hour) {
        // Hour 9 becomes "09:00". hourBars looks the hours up by the same text, so both must
        // change together; the leading zero also puts the map's keys in time order.
        if (m_hourSeen[size_t(hour)])
            result.hourly.insert(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), m_hours[size_t(hour)]);
    }
    m_hours = {};
    m_hourSeen = {};
    result.cashSales = m_drawer.cash;
    result.openingCash = openingCash(day, closedShifts, till);
    result.voidCount = voidCount;
    // A day that holds just the rest of a bill has revenue but no transaction, hence the guard
    // against dividing by 0.
    result.avgPerTx = result.totalTx >= 1 ? result.totalRevenue / result.totalTx : 0;
    result.topProducts = deviceTop(std::move(m_products.rows), false);
    m_products = ProductTally {};
    return result;
}

// --- MonthTally ------------------------------------------------------------------

DeviceSalesReport::MonthTally::MonthTally(QHash<QString, SaleTakings::Refunded> refunds) : m_reader(std::move(refunds))
{ }

void DeviceSalesReport::MonthTally::add(const DeviceReportStore::SaleRow &row)
{
    const SaleReader::Kept sale = m_reader.read(row);
    if (!sale.keptMoney)
        return;
    const double kept = sale.amount;
    m_month.totalRevenue += kept;
    if (!sale.billRemainder)
        ++m_month.totalTx;
    // A bill held overnight belongs to the day it was paid, as in the day's report.
    if (const std::optional<std::string_view> when = row.paidAt ? row.paidAt : row.createdAt) {
        // As with the hours of a day, an unreadable time leaves the sale in the month's total but
        // on no day.
        if (const std::optional<int> dayOfMonth = deviceDayOfMonth(*when, m_times)) {
            const auto found = m_month.dailyRevenue.find(*dayOfMonth);
            if (found == m_month.dailyRevenue.end()) {
                // Noted once per day, at its first sale; the map itself is sorted by day number
                // and would lose this order.
                m_dayOrder.append(*dayOfMonth);
                m_month.dailyRevenue.insert(*dayOfMonth, kept);
            } else {
                *found += kept;
            }
        }
    }
    m_reader.addGoods(m_products);
}

DeviceSalesReport::Monthly DeviceSalesReport::MonthTally::finish(const QDate &month, const QDate &today)
{
    Monthly result = std::move(m_month);
    m_month = Monthly {};
    result.daysInMonth = month.daysInMonth();
    for (const int dayOfMonth : std::as_const(m_dayOrder)) {
        const double revenue = result.dailyRevenue.value(dayOfMonth);
        // ">=": between equal days the one entered later wins.
        if (!result.bestDay || revenue >= result.bestDay->second)
            result.bestDay = std::make_pair(dayOfMonth, revenue);
    }
    m_dayOrder.clear();
    result.topProducts = deviceTop(std::move(m_products.rows), true);
    m_products = ProductTally {};
    // On the 10th of the running month, 3100000 gives 310000 per day.
    result.avgPerDay = result.totalRevenue / averageDayCount(month, today);
    return result;
}

// --- rules -----------------------------------------------------------------------

QString DeviceSalesReport::boundText(const QDate &day)
{
    // All parts have a fixed width, so texts of this form sort in time order.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

QDate DeviceSalesReport::monthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

double DeviceSalesReport::openingCash(
    const QDate &day, const QList<DeviceReportStore::Shift> &closedShifts, const Till &till)
{
    const QDateTime from(day, QTime(0, 0));
    // The next midnight is taken from the calendar rather than as 24 hours later, so a day on
    // which the clocks change keeps its true length. It belongs to the following day: a shift
    // starting exactly then is not counted.
    const QDateTime to(day.addDays(1), QTime(0, 0));
    // A shift is told of by its start: the running one by the sign-in, a
    // closed one by its row and again by the row the cloud gives back,
    // whose time may have lost its milliseconds.
    constexpr qint64 kSameShiftMs = 2000;
    QList<qint64> counted;
    double total = 0;
    const auto count = [&](const QDateTime &start, double cash) {
        if (!start.isValid() || start < from || start >= to)
            return;
        const qint64 at = start.toMSecsSinceEpoch();
        // Starts at 08:00:00.750 and 08:00:00.000 are 750 ms apart and count as one shift; starts
        // exactly 2000 ms apart count as two.
        if (std::any_of(
                counted.cbegin(), counted.cend(), [at](qint64 seen) { return std::llabs(seen - at) < kSameShiftMs; }))
            return;
        counted.append(at);
        total += cash;
    };
    // The running shift goes first, so its cash is the one kept when a stored row tells of the
    // same start.
    if (till.shiftStart)
        count(*till.shiftStart, till.openingCash);
    // A start time that does not parse gives an invalid time, which count passes over.
    for (const DeviceReportStore::Shift &shift : closedShifts)
        count(IsoTime::parse(shift.startTime), shift.startingCash);
    return total;
}

int DeviceSalesReport::averageDayCount(const QDate &month, const QDate &today)
{
    // Today counts as a whole day, so the result is at least 1 for a valid date and can be divided
    // by.
    if (monthStart(month) == monthStart(today))
        return today.day();
    return month.daysInMonth();
}

std::optional<int> DeviceSalesReport::outletHour(const QString &storedTime, IsoTime::ManyReader &times)
{
    const QDateTime time = times.parse(storedTime);
    if (!time.isValid())
        return std::nullopt;
    // The outlet's clock keeps one offset all year (DateFormatter::inOutletZone).
    constexpr qint64 kDay = 24 * 3600;
    const qint64 outletSeconds = time.toSecsSinceEpoch() + DateFormatter::kOutletUtcOffsetSeconds;
    // The inner remainder is negative for times before 1970, so a day is added and the remainder
    // taken again: -3600 becomes 82800 and gives hour 23, while 90000 becomes 3600 and gives hour
    // 1.
    return int((outletSeconds % kDay + kDay) % kDay / 3600);
}

std::optional<QString> DeviceSalesReport::hourKey(const QString &storedTime, IsoTime::ManyReader &times)
{
    const std::optional<int> hour = outletHour(storedTime, times);
    if (!hour)
        return std::nullopt;
    return QStringLiteral("%1:00").arg(*hour, 2, 10, QLatin1Char('0'));
}

QList<TransactionItem> DeviceSalesReport::lenientLines(std::string_view items)
{
    QList<TransactionItem> lines;
    const Result<OrderedJson> parsed = JsonUtil::parse(QByteArray(items.data(), qsizetype(items.size())));
    // Text that is no JSON list gives a sale without lines, not an error.
    if (!parsed || !parsed->is_array())
        return lines;
    for (const OrderedJson &line : *parsed) {
        // With three entries of which the second is not an object, just the first is returned.
        if (!line.is_object())
            return lines;
        TransactionItem item;
        // An id of another type leaves productId empty and the line still counts, whereas a name
        // of another type ends the reading below.
        if (const auto id = line.find("productId"); id != line.end() && id->is_string())
            item.productId = QString::fromStdString(id->get<std::string>());
        if (const auto found = line.find("productName"); found != line.end() && !found->is_null()) {
            if (!found->is_string())
                return lines;
            item.productName = QString::fromStdString(found->get<std::string>());
        }
        // A null quantity becomes 1, but a stored 0 stays 0.
        const std::optional<double> quantity = deviceLineNumber(line, "quantity", 1);
        const std::optional<double> price = deviceLineNumber(line, "price", 0);
        if (!quantity || !price)
            return lines;
        item.quantity = *quantity;
        item.price = *price;
        // Worked out from the two values just read; a "total" in the text is not consulted.
        item.total = *quantity * *price;
        lines.append(std::move(item));
    }
    return lines;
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
    // Needs a valid date: month() gives 1 to 12 then, but 0 for an invalid one, which would index
    // outside the names.
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonthNames[size_t(month.month() - 1)])).arg(month.year());
}

QList<double> DeviceSalesReport::hourBars(const QMap<QString, double> &hourly)
{
    QList<double> bars;
    // Both ends are included, so there are 16 bars, the first for 08:00 and the last for 23:00.
    for (int hour = kFirstChartHour; hour <= kLastChartHour; ++hour)
        bars << hourly.value(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), 0);
    return bars;
}

QList<double> DeviceSalesReport::dayPoints(const QMap<int, double> &dailyRevenue, int daysInMonth)
{
    QList<double> points;
    // The point at index 0 is day 1, so a month of 31 days gives 31 points with the last at index
    // 30.
    for (int dayOfMonth = 1; dayOfMonth <= daysInMonth; ++dayOfMonth)
        points << dailyRevenue.value(dayOfMonth, 0);
    return points;
}
