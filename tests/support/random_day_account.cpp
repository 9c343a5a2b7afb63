/*
 * Works out the figures that a generated test day should show, straight from its ledger of rows,
 * refunds and cash entries. AccountBook first totals the money of each bill and links its refund,
 * so that later steps can split a refund between cash and other money. accountShift then sums one
 * till over its shift with sales before refunds, while accountDay sums a range of days over the
 * tills with refunds already taken off the sales. expected() calls both and names each result as a
 * Figure. The ledger must stay alive and unchanged meanwhile, because the book keeps references
 * and pointers into it.
 */
#include "support/random_day_account.h"

#include <QHash>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>

using namespace RandomDay;

namespace {

// The statuses that took money. "refunded" belongs here because its money did come in first: the
// shift counts it as sales and again as a refund, and the day figures take it off through the
// refunded share. Rows such as "unpaid" and "voided" bring in nothing.
bool accountPaid(const QString &status)
{
    return status == QLatin1String("completed") || status == QLatin1String("partial")
        || status == QLatin1String("partial_refund") || status == QLatin1String("refunded");
}

// Kept money after its refunds: every paid status but a full refund.
bool accountKeptStatus(const QString &status)
{
    return accountPaid(status) && status != QLatin1String("refunded");
}

// Products as "name qty" lines, by name.
QString accountUnits(const QMap<QString, double> &units)
{
    // QMap iterates by key, so the text is the same for the same quantities whatever the order of
    // the sales. Names whose quantity is zero are left out; {Kopi: 2, Roti: 0, Teh: 1} gives "Kopi
    // 2 | Teh 1".
    QStringList lines;
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        if (it.value() != 0)
            lines << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    return lines.join(QStringLiteral(" | "));
}

// Answers money and goods questions about single rows, using totals taken per bill. Bill totals
// are needed because a bill can have a second row for its rest, while its refund is recorded
// against the bill as a whole.
class AccountBook
{
public:
    AccountBook(const Day &day, const Ledger &ledger, QString device)
        : m_day(day), m_ledger(ledger), m_device(std::move(device))
    {
        // These sums must be complete before any refund share is asked for: refundCash divides by
        // them, and a bill with only its first row added would give a wrong proportion.
        for (const Row &row : ledger.rows) {
            if (!accountPaid(row.status))
                continue;
            m_collected[row.bill] += row.settled();
            m_cash[row.bill] += cashOf(row);
        }
        // The map holds one refund per bill, and a later one for the same bill replaces the
        // earlier. The stored pointers refer to the elements of the ledger's own list.
        for (const RefundFact &refund : ledger.refunds)
            m_refund.insert(refund.bill, &refund);
    }

    const Day &day() const { return m_day; }
    const Ledger &ledger() const { return m_ledger; }
    bool here(const QString &device) const { return device == m_device; }

    // Goes by the payment's method, not its label, so the cash split does not depend on how a
    // payment is shown.
    static double cashOf(const Row &row)
    {
        double cash = 0;
        for (const Settled &payment : row.payments)
            cash += payment.method == QLatin1String("cash") ? payment.amount : 0;
        return cash;
    }
    // Taken as the remainder of the settled amount, so cash and non-cash of a row add up to what
    // it settled.
    static double nonCashOf(const Row &row) { return row.settled() - cashOf(row); }

    // The part of the bill's cash, and of its other money, its refund took back, 0..1.
    double refundedCash(const QString &bill) const
    {
        // A bill without a refund yields a null pointer here, and the share is then 0. The check
        // on cash also keeps a bill paid wholly by other methods from dividing by zero.
        const RefundFact *refund = m_refund.value(bill);
        const double cash = m_cash.value(bill);
        return refund && cash > 0 ? std::min(1.0, refundCash(*refund) / cash) : 0.0;
    }
    double refundedNonCash(const QString &bill) const
    {
        const RefundFact *refund = m_refund.value(bill);
        const double nonCash = m_collected.value(bill) - m_cash.value(bill);
        // What the refund did not take from the drawer came from the other methods. With 60000
        // non-cash on the bill and a refund of 50000 of which 20000 was cash, the share is 30000 /
        // 60000 = 0.5.
        return refund && nonCash > 0 ? std::min(1.0, (refund->amount - refundCash(*refund)) / nonCash) : 0.0;
    }
    // Cash and the rest are reduced separately, since rounding the cash part to whole rupiah can
    // make the two shares differ slightly.
    double kept(const Row &row) const { return keptCash(row) + keptNonCash(row); }
    double keptCash(const Row &row) const
    {
        // The share belongs to the bill but is applied to each row, so a bill paid in two rows
        // loses the same fraction from both. A row with 40000 cash and a share of 0.5 keeps 20000.
        return accountPaid(row.status) ? cashOf(row) * (1 - refundedCash(row.bill)) : 0;
    }
    double keptNonCash(const Row &row) const
    {
        return accountPaid(row.status) ? nonCashOf(row) * (1 - refundedNonCash(row.bill)) : 0;
    }
    // Applies the bill's share to a single payment, picking the cash or the non-cash share by
    // method. This lets the totals per label follow the same split as the totals per row.
    double keptPayment(const Row &row, const Settled &payment) const
    {
        if (!accountPaid(row.status))
            return 0;
        const bool cash = payment.method == QLatin1String("cash");
        return payment.amount * (1 - (cash ? refundedCash(row.bill) : refundedNonCash(row.bill)));
    }
    // What leaves the drawer with a refund: the bill's cash in its
    // proportion, in whole rupiah (halves up), at most the cash and the
    // refund; the other methods give back the rest.
    double refundCash(const RefundFact &refund) const
    {
        const double collected = m_collected.value(refund.bill);
        const double cash = m_cash.value(refund.bill);
        // Without collected money there is no proportion to take, and without cash the drawer
        // gives nothing back.
        if (collected <= 0 || cash <= 0 || refund.amount <= 0)
            return 0;
        // For a bill of 30000 with 10000 in cash, a refund of 10000 gives 10000 * 10000 / 30000 =
        // 3333.33, so 3333 leaves the drawer and 6667 goes back by the other methods.
        return std::min({ std::floor(refund.amount * cash / collected + 0.5), cash, refund.amount });
    }
    // A sale of its own: the first row of a paid bill.
    static bool isSale(const Row &row) { return accountPaid(row.status) && !row.rest; }
    // A bill given back in full is no longer counted, though isSale still accepts it. A partial
    // refund leaves the bill counted as one sale.
    static bool countsAsSale(const Row &row) { return isSale(row) && row.status != QLatin1String("refunded"); }

    // Units and money left of each goods line after the refund.
    double keptUnits(const Row &row, int line) const
    {
        // The goods belong to the first row of the bill, so a row for the rest answers 0 and the
        // same units are not counted twice.
        if (!accountPaid(row.status) || row.rest)
            return 0;
        // The index must be a valid position in row.lines, because at() does no recovery for one
        // out of range.
        double units = row.lines.at(line).quantity;
        if (const RefundFact *refund = m_refund.value(row.bill)) {
            // Several refund entries may name the same line, and each one is subtracted. The
            // result is held at 0 at the least.
            for (const auto &[index, back] : refund->lines) {
                if (index == line)
                    units -= back;
            }
        }
        return std::max(0.0, units);
    }
    double keptLineTotal(const Row &row, int line) const
    {
        const SoldLine &sold = row.lines.at(line);
        // The line's total is spread evenly over its units: 3 units for 45000 with 1 given back
        // leave 45000 * 2 / 3 = 30000. A line without a positive quantity yields 0 instead of a
        // division by zero.
        return sold.quantity > 0 ? sold.total * keptUnits(row, line) / sold.quantity : 0.0;
    }
    const Row *goodsRow(const QString &bill) const { return m_ledger.row(bill); }
    // The points the customer kept of a row: a partial refund took the
    // bill's back from its balance (counted on the goods row).
    int keptPoints(const Row &row) const
    {
        const RefundFact *refund = m_refund.value(row.bill);
        // The points are taken off only where the row's id equals the bill, so a second row of the
        // bill does not lose them again. A full refund subtracts nothing here; accountDay leaves
        // such rows out by their status before asking.
        return row.pointsEarned - (refund && !refund->full && row.id == row.bill ? refund->pointsBack : 0);
    }

private:
    const Day &m_day;
    const Ledger &m_ledger;
    QString m_device;
    QHash<QString, double> m_collected;
    QHash<QString, double> m_cash;
    QHash<QString, const RefundFact *> m_refund;
};

using RandomDayAccount::Figure;
using RandomDayAccount::Group;

class AccountFigures
{
public:
    explicit AccountFigures(QList<Figure> &into) : m_into(into) { }
    // Counts passed as int convert to double and use this overload, so numeric figures are stored
    // as doubles whether they are money or counts.
    void add(Group group, const QString &name, double value) { m_into.append({ group, name, QVariant(value) }); }
    void add(Group group, const QString &name, const QString &value)
    {
        m_into.append({ group, name, QVariant(value) });
    }

private:
    QList<Figure> &m_into;
};

// The shift's sales, money and entries as this till's drawer holds them.
struct AccountShift
{
    double cash = 0;
    double nonCash = 0;
    // The whole amount given back by all methods. The cash part of it is also inside cashOut, so
    // net() must not subtract this field as well.
    double refunds = 0;
    double cashIn = 0;
    double cashOut = 0;
    int sales = 0; // bills not given back in full
    int orders = 0; // every order selected, each bill once
    int unpaid = 0;
    double tax = 0;
    double service = 0;
    double rounding = 0;
    double discount = 0;
    QMap<QString, double> sold;
    QMap<QString, double> given;

    // What the drawer gained over the shift, the opening cash aside ("Tunai Laci (Bersih)").
    // "Tunai" on the screen, the print, the shift detail and the upload is `cash`: what the sales
    // took in cash, so that it and the non-cash add up to the sales.
    double net() const { return cash + cashIn - cashOut; }
};

// Sales enter at their full amount even when refunded later, and each refund is booked by its own
// till and time. A refund made in this shift for a bill sold in an earlier one therefore lowers
// this drawer without touching these sales.
AccountShift accountShift(const AccountBook &book, const QDateTime &from, const QDateTime &to)
{
    AccountShift shift;
    for (const Row &row : book.ledger().rows) {
        // Both ends belong to the shift: something recorded at exactly the opening or closing
        // moment is counted. The loops over refunds and entries use the same limits.
        if (!book.here(row.device) || row.at() < from || row.at() > to)
            continue;
        // Counted before the status checks, so unpaid and voided orders are included. Rows for the
        // rest of a bill are not, which keeps one count per bill.
        if (!row.rest)
            ++shift.orders;
        if (row.status == QLatin1String("unpaid"))
            ++shift.unpaid;
        if (!accountPaid(row.status))
            continue;
        shift.cash += AccountBook::cashOf(row);
        shift.nonCash += AccountBook::nonCashOf(row);
        // Money and rounding are added for every paid row, including one for the rest. The tax,
        // service, discount and goods below are taken from the first row only, so each bill
        // contributes them once.
        shift.rounding += row.rounding;
        if (row.rest)
            continue;
        if (AccountBook::countsAsSale(row))
            ++shift.sales;
        shift.tax += row.tax;
        shift.service += row.service;
        shift.discount += row.discount;
        for (const SoldLine &line : row.lines)
            shift.sold[line.name] += line.quantity;
    }
    for (const RefundFact &refund : book.ledger().refunds) {
        if (!book.here(refund.device) || refund.at < from || refund.at > to)
            continue;
        shift.refunds += refund.amount;
        // Only the cash part leaves the drawer. For a refund of 50000 on a bill paid 40000 in cash
        // and 60000 otherwise, refunds grows by 50000 but cashOut by 20000.
        shift.cashOut += book.refundCash(refund);
        // The refund stores line positions, not names, so the names come from the bill's goods
        // row. Without such a row the money is still counted and only the product list goes
        // without it.
        if (const Row *goods = book.goodsRow(refund.bill)) {
            for (const auto &[index, back] : refund.lines)
                shift.given[goods->lines.at(index).name] += back;
        }
    }
    for (const Entry &entry : book.ledger().entries) {
        if (!book.here(entry.device) || entry.at < from || entry.at > to)
            continue;
        if (entry.type == QLatin1String("in"))
            shift.cashIn += entry.amount;
        else if (entry.type == QLatin1String("out"))
            shift.cashOut += entry.amount;
    }
    return shift;
}

// What one day (midnight to midnight, by paid time) kept, over every till's rows.
struct AccountDay
{
    double revenue = 0;
    double cash = 0;
    double nonCash = 0;
    int sales = 0;
    int voids = 0;
    int refunds = 0;
    double refunded = 0;
    double rounding = 0;
    int pointsEarned = 0;
    double cashIn = 0; // every till's entries, the refunds' cash shares among the out
    double cashOut = 0;
    double hereCash = 0; // this till's cash kept
    double hereIn = 0; // this till's manual entries
    double hereOut = 0;
    QMap<QString, double> byLabel;
    QMap<QString, int> paymentsByLabel;
    QMap<QString, double> hourly;
    QMap<QString, double> units;
    QMap<QString, double> productRevenue;
    QMap<QString, double> categoryUnits;
    QMap<QString, double> optionUnits;
    QMap<QString, std::pair<int, double>> byCashier;
    QMap<QString, std::pair<int, double>> byOrderType;
};

// Takes money off the sale it came from, so a refund made the next day lowers the day of the sale.
// The number, amount and cash of refunds are instead booked on the day the refund was made.
AccountDay accountDay(const AccountBook &book, const QDateTime &from, const QDateTime &to)
{
    QHash<QString, QString> category;
    for (const RandomDay::Product &product : catalogue())
        category.insert(product.name, product.category);
    AccountDay day;
    for (const Row &row : book.ledger().rows) {
        // The end is exclusive, unlike in the shift, so a row at exactly midnight falls into one
        // day only and neighbouring days do not share it.
        if (row.at() < from || row.at() >= to)
            continue;
        // A void counts only if the order was also created within the range, in addition to the
        // row's own time checked above.
        if (row.status == QLatin1String("voided") && row.createdAt >= from && row.createdAt < to)
            ++day.voids;
        if (!accountPaid(row.status))
            continue;
        const double kept = book.kept(row);
        day.revenue += kept;
        day.cash += book.keptCash(row);
        day.nonCash += book.keptNonCash(row);
        // This is already net of the refunds' cash, which is why hereOut takes only manual
        // entries. Adding the refunds there too would take the same cash off twice.
        if (book.here(row.device))
            day.hereCash += book.keptCash(row);
        day.hourly[RandomDayAccount::outletHourKey(row.at())] += kept;
        const bool sale = AccountBook::countsAsSale(row);
        // A fully refunded bill and a row for the rest both add 0 here, while their kept money, if
        // any, still goes into the sums. The cashier and order type pairs follow the same rule,
        // with the count first and the money second.
        day.sales += sale ? 1 : 0;
        const QString cashier = row.cashier.isEmpty() ? QStringLiteral("Kasir") : row.cashier;
        day.byCashier[cashier].first += sale ? 1 : 0;
        day.byCashier[cashier].second += kept;
        day.byOrderType[row.orderType].first += sale ? 1 : 0;
        day.byOrderType[row.orderType].second += kept;
        for (const Settled &payment : row.payments) {
            // Indexing creates the label even when nothing was kept, so a fully refunded payment
            // still leaves an entry for the label. The count below skips it, and a bill paid in
            // two ways counts once under each payment.
            day.byLabel[payment.label] += book.keptPayment(row, payment);
            if (accountKeptStatus(row.status))
                day.paymentsByLabel[payment.label] += 1;
        }
        // Rounding stays whole after a partial refund, since no share is applied to it. A full
        // refund drops both the rounding and the points.
        if (accountKeptStatus(row.status)) {
            day.rounding += row.rounding;
            day.pointsEarned += book.keptPoints(row);
        }
        for (int i = 0; i < row.lines.size(); ++i) {
            const SoldLine &line = row.lines.at(i);
            const double units = book.keptUnits(row, i);
            day.units[line.name] += units;
            day.productRevenue[line.name] += book.keptLineTotal(row, i);
            // A product whose name is not in the catalogue is gathered under "-", so its units
            // still appear in the category figures.
            day.categoryUnits[category.value(line.name, QStringLiteral("-"))] += units;
            // Each option counts once per unit kept: a line of 2 units with two options adds 2 to
            // both.
            for (const QString &option : line.options)
                day.optionUnits[option] += units;
        }
    }
    for (const RefundFact &refund : book.ledger().refunds) {
        if (refund.at < from || refund.at >= to)
            continue;
        ++day.refunds;
        day.refunded += refund.amount;
        // The cash share goes out on the day of the refund and for every till, next to the manual
        // entries added below.
        day.cashOut += book.refundCash(refund);
    }
    for (const Entry &entry : book.ledger().entries) {
        if (entry.at < from || entry.at >= to)
            continue;
        // Anything other than "in" is added to the out side.
        const bool in = entry.type == QLatin1String("in");
        (in ? day.cashIn : day.cashOut) += entry.amount;
        if (book.here(entry.device))
            (in ? day.hereIn : day.hereOut) += entry.amount;
    }
    return day;
}

// Builds midnight in the machine's local time zone. Callers step by calendar date and build the
// next midnight anew, so a day with a clock change still ends at the right moment.
QDateTime accountMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

} // namespace

namespace RandomDayAccount {

QString groupName(Group group)
{
    // There is no default case, so a compiler that checks switches can point out a new Group
    // without a name. A value outside the enum ends in the empty string below.
    switch (group) {
    case Group::ClosingAndDrawer:
        return QStringLiteral("closing and drawer");
    case Group::History:
        return QStringLiteral("shift history and transaction list");
    case Group::Dashboard:
        return QStringLiteral("dashboard");
    case Group::Reports:
        return QStringLiteral("reports");
    case Group::Upload:
        return QStringLiteral("uploaded shift");
    }
    return {};
}

// Gives the dates to check with the words used in the figure names, as in "dashboard day before
// total". The neighbouring days are read only when the DayEdges flag is set in kinds.
QList<std::pair<QDate, QString>> daysRead(const Day &day)
{
    if (!(day.kinds & DayEdges))
        return { { day.date, QStringLiteral("day") } };
    return { { day.date.addDays(-1), QStringLiteral("day before") }, { day.date, QStringLiteral("day") },
        { day.date.addDays(1), QStringLiteral("next day") } };
}

// Turns the difference between counted and expected cash into the words on screen and in print.
// The defaults stand for an exact count; a surplus or a shortage replaces both texts together.
QList<Figure> expectedCount(const Day &day)
{
    QString label = QStringLiteral("Selisih Rp 0");
    QString print = QStringLiteral("Sesuai");
    if (day.countedOff > 0) {
        // The German locale groups thousands with a dot, so 12500 reads "Selisih (Lebih) +Rp
        // 12.500". The cast to qint64 drops any fraction.
        label = QStringLiteral("Selisih (Lebih) +Rp %1").arg(QLocale(QLocale::German).toString(qint64(day.countedOff)));
        print = QStringLiteral("Lebih");
    } else if (day.countedOff < 0) {
        label
            = QStringLiteral("Selisih (Kurang) Rp -%1").arg(QLocale(QLocale::German).toString(qint64(-day.countedOff)));
        print = QStringLiteral("Kurang");
    }
    return { { Group::ClosingAndDrawer, QStringLiteral("closing count label"), label },
        { Group::ClosingAndDrawer, QStringLiteral("closing count print"), print } };
}

QString outletHourKey(const QDateTime &time)
{
    // Uses a fixed offset of seven hours, so the key does not depend on the machine's time zone:
    // 23:30 UTC becomes 06:30 and gives "06:00". The leading zero keeps the keys of a QMap in
    // order of the clock.
    return QStringLiteral("%1:00").arg(time.toOffsetFromUtc(7 * 3600).time().hour(), 2, 10, QLatin1Char('0'));
}

// Builds the complete list in a fixed order of groups. The same value is added under several names
// on purpose, because each name stands for a separate place where the figure is read.
QList<Figure> expected(const Day &day, const Ledger &ledger, const QString &thisDevice)
{
    QList<Figure> figures;
    AccountFigures add(figures);
    const AccountBook book(day, ledger, thisDevice);

    // The shift: this till from its opening to its close.
    const AccountShift shift = accountShift(book, day.shiftStart, day.closeAt);
    // With 200000 at the opening, 150000 cash sales, 20000 in and 30000 out, the drawer should
    // hold 340000. Refunded cash is already part of the out side.
    const double expectedCash = day.openingCash + shift.net();
    const Group closing = Group::ClosingAndDrawer;
    add.add(closing, QStringLiteral("closing cash sales"), shift.cash);
    add.add(closing, QStringLiteral("closing non-cash sales"), shift.nonCash);
    add.add(closing, QStringLiteral("closing total sales"), shift.cash + shift.nonCash);
    add.add(closing, QStringLiteral("closing refunds"), shift.refunds);
    add.add(closing, QStringLiteral("closing cash in"), shift.cashIn);
    add.add(closing, QStringLiteral("closing cash out"), shift.cashOut);
    add.add(closing, QStringLiteral("closing Tunai (Bersih)"), shift.cash);
    add.add(closing, QStringLiteral("closing Tunai Laci (Bersih)"), shift.net());
    add.add(closing, QStringLiteral("closing expected cash"), expectedCash);
    // Takes every order, including unpaid and voided ones, while "drawer Transaksi" below takes
    // only the sales not refunded in full.
    add.add(closing, QStringLiteral("closing Transaksi"), shift.orders);
    add.add(closing, QStringLiteral("closing Selesai"), shift.sales);
    add.add(closing, QStringLiteral("closing Belum Bayar"), shift.unpaid);
    add.add(closing, QStringLiteral("closing tax"), shift.tax);
    add.add(closing, QStringLiteral("closing service"), shift.service);
    add.add(closing, QStringLiteral("closing rounding"), shift.rounding);
    add.add(closing, QStringLiteral("closing discount"), shift.discount);
    add.add(closing, QStringLiteral("closing products sold"), accountUnits(shift.sold));
    add.add(closing, QStringLiteral("closing products refunded"), accountUnits(shift.given));
    add.add(closing, QStringLiteral("closing print Tunai"), shift.cash);
    add.add(closing, QStringLiteral("closing print Saldo Akhir"), expectedCash);
    add.add(closing, QStringLiteral("closing print Total Refund"), shift.refunds);
    add.add(closing, QStringLiteral("closing print Transaksi Selesai"), shift.sales);
    add.add(closing, QStringLiteral("drawer Transaksi"), shift.sales);
    add.add(closing, QStringLiteral("drawer Penjualan"), shift.cash + shift.nonCash);
    add.add(closing, QStringLiteral("drawer Penjualan Tunai"), shift.cash);
    add.add(closing, QStringLiteral("drawer non-cash"), shift.nonCash);
    add.add(closing, QStringLiteral("drawer Kas Masuk"), shift.cashIn);
    add.add(closing, QStringLiteral("drawer Kas Keluar"), shift.cashOut);
    add.add(closing, QStringLiteral("drawer estimate"), expectedCash);

    // The shift history reads the cashier's rows of the shift's hours.
    const Group history = Group::History;
    add.add(history, QStringLiteral("shift detail Tunai Bersih"), shift.cash);
    add.add(history, QStringLiteral("shift detail Non-Tunai"), shift.nonCash);
    add.add(history, QStringLiteral("shift detail Refund"), shift.refunds);
    add.add(history, QStringLiteral("shift detail Transaksi Selesai"), shift.sales);
    add.add(history, QStringLiteral("shift detail Belum Bayar"), shift.unpaid);
    add.add(history, QStringLiteral("reprint cash sales"), shift.cash);
    add.add(history, QStringLiteral("reprint cash in"), shift.cashIn);
    add.add(history, QStringLiteral("reprint cash out"), shift.cashOut);
    add.add(history, QStringLiteral("reprint refunds"), shift.refunds);
    add.add(history, QStringLiteral("reprint expected cash"), expectedCash);
    add.add(history, QStringLiteral("reprint Transaksi Selesai"), shift.sales);
    add.add(history, QStringLiteral("reprint products sold"), accountUnits(shift.sold));
    add.add(history, QStringLiteral("reprint products refunded"), accountUnits(shift.given));

    // The transaction list's "today": from the shift's opening to the end of
    // the day the list is read on, every till's rows but held ones, each bill
    // counted once.
    {
        // Goes by the closing date, not the opening one. A shift from 20:00 on the 1st to 02:00 on
        // the 2nd lists rows up to the midnight that begins the 3rd.
        const QDateTime listEnd = accountMidnight(day.closeAt.date().addDays(1));
        double cash = 0;
        double nonCash = 0;
        int count = 0;
        for (const Row &row : ledger.rows) {
            // Voided rows pass this check and are counted, but add no money because the kept
            // amounts of a row that is not paid are 0.
            if (row.at() < day.shiftStart || row.at() >= listEnd || row.status == QLatin1String("unpaid"))
                continue;
            // A bill paid in parts is one sale: the row of its rest lists, but counts none.
            if (!row.rest)
                ++count;
            cash += book.keptCash(row);
            nonCash += book.keptNonCash(row);
        }
        add.add(history, QStringLiteral("transaction list Total Tx"), count);
        add.add(history, QStringLiteral("transaction list Tunai"), cash);
        add.add(history, QStringLiteral("transaction list non-cash"), nonCash);
    }

    // Each day the day's events touch.
    for (const auto &[date, name] : daysRead(day)) {
        const AccountDay kept = accountDay(book, accountMidnight(date), accountMidnight(date.addDays(1)));

        const Group dash = Group::Dashboard;
        const QString d = QStringLiteral("dashboard %1 ").arg(name);
        add.add(dash, d + QStringLiteral("total"), kept.revenue);
        add.add(dash, d + QStringLiteral("count"), kept.sales);
        add.add(dash, d + QStringLiteral("cash"), kept.cash);
        add.add(dash, d + QStringLiteral("non-cash"), kept.nonCash);
        add.add(dash, d + QStringLiteral("voids"), kept.voids);
        for (auto it = kept.byLabel.cbegin(); it != kept.byLabel.cend(); ++it)
            add.add(dash, d + QStringLiteral("label ") + it.key(), it.value());
        for (auto it = kept.hourly.cbegin(); it != kept.hourly.cend(); ++it)
            add.add(dash, d + QStringLiteral("hour ") + it.key(), it.value());
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 1 - 3 = -2
        // days. The week may reach into another month, and each of its days is summed anew from
        // the ledger.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        for (int weekday = 0; weekday < 7; ++weekday) {
            const QDate of = monday.addDays(weekday);
            add.add(dash, d + QStringLiteral("week %1").arg(of.toString(QStringLiteral("ddd"))),
                accountDay(book, accountMidnight(of), accountMidnight(of.addDays(1))).revenue);
        }
        int products = 0;
        for (auto it = kept.units.cbegin(); it != kept.units.cend(); ++it) {
            // A product given back entirely keeps its own figure of 0 but does not count towards
            // the length of the top list, which stops at five.
            if (it.value() > 0)
                ++products;
            add.add(dash, d + QStringLiteral("product ") + it.key(), it.value());
        }
        add.add(dash, d + QStringLiteral("top products listed"), std::min(5, products));

        const Group reports = Group::Reports;
        const QString r = QStringLiteral("reports %1 ").arg(name);
        add.add(reports, r + QStringLiteral("summary revenue"), kept.revenue);
        add.add(reports, r + QStringLiteral("summary transactions"), kept.sales);
        // A day without counted sales has an average of 0 instead of a division by zero.
        add.add(reports, r + QStringLiteral("summary avg_per_tx"), kept.sales > 0 ? kept.revenue / kept.sales : 0.0);
        add.add(reports, r + QStringLiteral("summary total_cash"), kept.cash);
        add.add(reports, r + QStringLiteral("summary total_non_cash"), kept.nonCash);
        add.add(reports, r + QStringLiteral("summary void_count"), kept.voids);
        add.add(reports, r + QStringLiteral("summary refund_count"), kept.refunds);
        for (auto it = kept.byLabel.cbegin(); it != kept.byLabel.cend(); ++it) {
            add.add(reports, r + QStringLiteral("summary payment ") + it.key(), it.value());
            add.add(reports, r + QStringLiteral("payments total ") + it.key(), it.value());
            // A label whose payments were all refunded in full has no entry in the count map, and
            // value() then gives 0.
            add.add(reports, r + QStringLiteral("payments count ") + it.key(), kept.paymentsByLabel.value(it.key()));
        }
        add.add(reports, r + QStringLiteral("payments total"), kept.revenue);
        add.add(reports, r + QStringLiteral("daily orders"), kept.sales);
        add.add(reports, r + QStringLiteral("daily revenue"), kept.revenue);
        for (auto it = kept.byCashier.cbegin(); it != kept.byCashier.cend(); ++it) {
            add.add(reports, r + QStringLiteral("cashier tx ") + it.key(), it.value().first);
            add.add(reports, r + QStringLiteral("cashier revenue ") + it.key(), it.value().second);
        }
        for (auto it = kept.byOrderType.cbegin(); it != kept.byOrderType.cend(); ++it) {
            add.add(reports, r + QStringLiteral("order type count ") + it.key(), it.value().first);
            add.add(reports, r + QStringLiteral("order type total ") + it.key(), it.value().second);
        }
        for (auto it = kept.units.cbegin(); it != kept.units.cend(); ++it) {
            add.add(reports, r + QStringLiteral("products qty ") + it.key(), it.value());
            // accountDay fills the units and revenue maps in the same step, so a name found in one
            // is also in the other.
            add.add(reports, r + QStringLiteral("products revenue ") + it.key(), kept.productRevenue.value(it.key()));
            add.add(reports, r + QStringLiteral("summary top qty ") + it.key(), it.value());
            add.add(
                reports, r + QStringLiteral("summary top revenue ") + it.key(), kept.productRevenue.value(it.key()));
        }
        for (auto it = kept.categoryUnits.cbegin(); it != kept.categoryUnits.cend(); ++it)
            add.add(reports, r + QStringLiteral("category qty ") + it.key(), it.value());
        for (auto it = kept.optionUnits.cbegin(); it != kept.optionUnits.cend(); ++it)
            add.add(reports, r + QStringLiteral("extras qty ") + it.key(), it.value());
        add.add(reports, r + QStringLiteral("refund_count"), kept.refunds);
        add.add(reports, r + QStringLiteral("refund_total"), kept.refunded);
        add.add(reports, r + QStringLiteral("void_count"), kept.voids);
        add.add(reports, r + QStringLiteral("rounding total"), kept.rounding);
        add.add(reports, r + QStringLiteral("points earned"), kept.pointsEarned);
        add.add(reports, r + QStringLiteral("cash register in"), kept.cashIn);
        add.add(reports, r + QStringLiteral("cash register out"), kept.cashOut);
        add.add(reports, r + QStringLiteral("cash register rows Keluar"), kept.cashOut);

        // The device report's drawer: the opening cash of the shifts this
        // till opened that day, its cash kept, its own cash in and out.
        const double opening = day.shiftStart.date() == date ? day.openingCash : 0.0;
        add.add(reports, r + QStringLiteral("device revenue"), kept.revenue);
        add.add(reports, r + QStringLiteral("device transactions"), kept.sales);
        add.add(reports, r + QStringLiteral("device void count"), kept.voids);
        // The opening cash is added only for the date on which the shift began, and is 0 for the
        // other days. Because the cash kept is reduced on the day of the sale, this can differ
        // from the shift's expected cash when a refund falls on another day.
        add.add(reports, r + QStringLiteral("device Total Kas Seharusnya"),
            opening + kept.hereCash + kept.hereIn - kept.hereOut);
        for (auto it = kept.hourly.cbegin(); it != kept.hourly.cend(); ++it)
            add.add(reports, r + QStringLiteral("device hour ") + it.key(), it.value());
        for (auto it = kept.units.cbegin(); it != kept.units.cend(); ++it)
            add.add(reports, r + QStringLiteral("device product ") + it.key(), it.value());
    }

    // The month of the day adds up from its days.
    {
        // The range ends at the first of the next month, which also carries December over into
        // January. It is summed in a single pass with the same rules as a day.
        const QDate first(day.date.year(), day.date.month(), 1);
        const AccountDay month = accountDay(book, accountMidnight(first), accountMidnight(first.addMonths(1)));
        add.add(Group::Reports, QStringLiteral("reports month summary revenue"), month.revenue);
        add.add(Group::Reports, QStringLiteral("reports month summary transactions"), month.sales);
        add.add(Group::Reports, QStringLiteral("reports month device revenue"), month.revenue);
        add.add(Group::Reports, QStringLiteral("reports month device transactions"), month.sales);
    }

    // The closed shift as uploaded.
    const Group upload = Group::Upload;
    add.add(upload, QStringLiteral("upload starting_cash"), day.openingCash);
    add.add(upload, QStringLiteral("upload expected_cash"), expectedCash);
    // The counted cash is derived from the difference, so the uploaded values agree: 340000
    // expected with a shortage of 5000 gives 335000 counted and a difference of -5000.
    add.add(upload, QStringLiteral("upload actual_cash"), expectedCash + day.countedOff);
    add.add(upload, QStringLiteral("upload difference"), day.countedOff);
    add.add(upload, QStringLiteral("upload total_sales"), shift.cash + shift.nonCash);
    add.add(upload, QStringLiteral("upload total_cash"), shift.cash);
    add.add(upload, QStringLiteral("upload total_non_cash"), shift.nonCash);
    add.add(upload, QStringLiteral("upload total_discount"), shift.discount);
    // Uses the count of all orders, as "closing Transaksi" does, so it can be higher than the
    // number of completed sales.
    add.add(upload, QStringLiteral("upload total_transactions"), shift.orders);
    return figures;
}

} // namespace RandomDayAccount
