/*
 * Plans a day's events from a seed and prints a day with its ledger as text. `generate` takes its
 * numbers from one generator in a fixed order: the day's settings, the sales, the sales at the
 * day's edges, refunds of those sales, cash moves, the other till. A draw added, removed or moved
 * therefore changes what existing seeds produce from that point on. Refunds refer to sales by
 * index, so sales are only ever appended. `describe` merges the ledger's rows, refunds and cash
 * entries into one list sorted by time.
 */
#include "support/random_day.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// A whole number in [low, high].
int randomBetween(QRandomGenerator &random, int low, int high)
{
    // The bound is exclusive, hence the + 1: for 6 to 13 the draw is 0 to 7. `high` must not be
    // below `low`.
    return low + int(random.bounded(quint32(high - low + 1)));
}

bool randomChance(QRandomGenerator &random, int percent)
{
    // Draws 0 to 99, so 0 percent never hits and 100 always does. One number is used up either
    // way.
    return int(random.bounded(100u)) < percent;
}

// Each position is equally likely, so a value listed twice comes up twice as often. The list must
// not be empty.
template <typename T> T randomPick(QRandomGenerator &random, const QList<T> &values)
{
    return values.at(qsizetype(random.bounded(quint32(values.size()))));
}

QDateTime randomDayTime(const QDate &day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

// Without NonCash the tender stays cash and nothing is drawn for the method. With it, 0 to 4 mean
// cash, 5 to 7 QRIS, 8 and 9 card.
RandomDay::Tender randomTender(QRandomGenerator &random, quint32 kinds)
{
    RandomDay::Tender tender;
    if (kinds & RandomDay::NonCash) {
        const int pick = randomBetween(random, 0, 9);
        tender.method = pick < 5 ? RandomDay::Method::Cash
            : pick < 8           ? RandomDay::Method::Qris
                                 : RandomDay::Method::Card;
    }
    if (tender.method == RandomDay::Method::Cash && (kinds & RandomDay::Change) && randomChance(random, 60))
        tender.changeUpTo = randomPick<int>(random, { 1000, 10000, 50000, 100000 });
    return tender;
}

QString randomDayMoney(double value)
{
    // Whole amounts print without decimals, others with two: 20000 gives "20000", 5714.2857 gives
    // "5714.29".
    const bool whole = std::abs(value - std::round(value)) < 0.005;
    return QString::number(value, 'f', whole ? 0 : 2);
}

QString randomDayClock(const QDateTime &time)
{
    // The date is kept because a day with edges reaches into its neighbours, the milliseconds
    // because some sales fall at 23:59:59.600.
    return time.toString(QStringLiteral("MM-dd HH:mm:ss.zzz"));
}

// A bill paid partly in cash (a part in cash, the rest by QRIS or card, or
// the other way round), some of it given back later: the refund's cash share
// of the bill seldom comes to whole rupiah. Drawn from a stream of its own,
// so the rest of the day stays as the seed made it.
void planPartCashRefund(RandomDay::Day &day)
{
    using namespace RandomDay;
    QRandomGenerator random(day.seed ^ 0x5ca1ab1eu);
    Sale sale;
    // Lies outside the "s01" and "A-001" series that `generate` counts up, so neither id nor
    // number can clash with its sales.
    sale.id = QStringLiteral("pc01");
    sale.number = QStringLiteral("A-901");
    sale.orderType = randomPick<QString>(random, { QStringLiteral("dine_in"), QStringLiteral("takeaway") });
    QList<int> chosen;
    const int lineCount = randomBetween(random, 2, 3);
    // Draws again on a repeat until the products are distinct. This ends because the catalogue
    // holds more products than the three lines needed at most.
    while (chosen.size() < lineCount) {
        const int product = randomBetween(random, 0, int(catalogue().size()) - 1);
        if (!chosen.contains(product))
            chosen << product;
    }
    for (int product : std::as_const(chosen))
        sale.lines << Line { product, double(randomBetween(random, 1, 3)), false, false };
    if ((day.kinds & Promotions) && randomChance(random, 30))
        sale.promoPercent = 10;
    // Exactly one of the two tenders is cash, and only that one may give change; the coin toss
    // below decides which pays first.
    const Tender cash { Method::Cash, (day.kinds & Change) ? randomPick<int>(random, { 0, 10000, 50000 }) : 0 };
    const Tender other { randomChance(random, 60) ? Method::Qris : Method::Card, 0 };
    const bool cashFirst = randomChance(random, 50);
    sale.tender = cashFirst ? cash : other;
    sale.restTender = cashFirst ? other : cash;
    const QDateTime earliest = day.shiftStart.addSecs(10 * 60);
    // Between ten minutes after the opening and 19:00. With up to 20 minutes to the rest and 30
    // more to the refund, the whole story ends by 19:50, well before the close.
    const QDateTime at = std::max(earliest, randomDayTime(day.date, 9, 0).addSecs(60 * randomBetween(random, 0, 600)));
    sale.createdAt = at;
    sale.paidAt = at;
    // From 0.3 to 0.7, so neither part is the whole bill.
    sale.partShare = randomBetween(random, 3, 7) / 10.0;
    sale.restPaidAt = at.addSecs(60 * randomBetween(random, 3, 20));
    day.sales << sale;

    Refund refund;
    // The index of the sale just appended, so this has to come after the append.
    refund.sale = int(day.sales.size()) - 1;
    refund.full = false;
    // One unit of one line goes back. With at least two lines the refund stays partial: three
    // lines and `given` 1 yield 0, 1, 0.
    const int given = randomBetween(random, 0, lineCount - 1);
    for (int i = 0; i < lineCount; ++i)
        refund.quantities << (i == given ? 1.0 : 0.0);
    refund.fromRest = randomChance(random, 50);
    refund.at = std::min(sale.restPaidAt->addSecs(60 * randomBetween(random, 5, 30)), randomDayTime(day.date, 21, 55));
    day.refunds << refund;
}

} // namespace

namespace RandomDay {

// Names follow the table's order; a bit missing from the table is left out silently, so a new Kind
// needs its entry here.
QString kindNames(quint32 kinds)
{
    static const std::pair<Kind, const char *> names[] = { { Change, "change" }, { Promotions, "promotions" },
        { Packages, "packages" }, { TaxService, "tax+service" }, { Rounding, "rounding" },
        { SplitByAmount, "split-by-amount" }, { SplitByProduct, "split-by-product" }, { Refunds, "refunds" },
        { Voids, "voids" }, { Holds, "holds" }, { CashMoves, "cash-in/out" }, { OtherTill, "other-till" },
        { DayEdges, "day-edges" }, { Options, "options" }, { Points, "points" }, { NonCash, "non-cash" } };
    QStringList kept;
    for (const auto &[kind, name] : names) {
        if (kinds & kind)
            kept << QString::fromLatin1(name);
    }
    return kept.join(QLatin1Char(' '));
}

QString methodText(Method method)
{
    // There is no default case, which lets compilers warn when a new Method is not handled.
    switch (method) {
    case Method::Cash:
        return QStringLiteral("cash");
    case Method::Qris:
        return QStringLiteral("qris");
    case Method::Card:
        return QStringLiteral("card");
    }
    return {};
}

// The order is part of the contract: Line::product and OtherSale::product are indexes into this
// list, and `generate` picks Nasi Goreng and Es Teh by position. The list is built once, so
// references to it stay valid.
const QList<Product> &catalogue()
{
    static const QList<Product> products { { QStringLiteral("rd-nasi"), QStringLiteral("Nasi Goreng"), 25000,
                                               QStringLiteral("Makanan") },
        { QStringLiteral("rd-mie"), QStringLiteral("Mie Ayam"), 22000, QStringLiteral("Makanan") },
        { QStringLiteral("rd-roti"), QStringLiteral("Roti Bakar"), 12500, QStringLiteral("Makanan") },
        { QStringLiteral("rd-croissant"), QStringLiteral("Croissant"), 24000, QStringLiteral("Makanan") },
        { QStringLiteral("rd-teh"), QStringLiteral("Es Teh"), 5000, QStringLiteral("Minuman") },
        { QStringLiteral("rd-kopi"), QStringLiteral("Kopi Susu"), 18000, QStringLiteral("Minuman") } };
    return products;
}

// Many draws happen only when their kind is set. The same seed with one kind fewer can therefore
// differ in other events too, not just lack that kind.
Day generate(quint32 seed, quint32 kinds)
{
    QRandomGenerator random(seed);
    Day day;
    day.seed = seed;
    day.kinds = kinds;
    // 2025 has 365 days, so offsets 0 to 364 stay within the year.
    day.date = QDate(2025, 1, 1).addDays(randomBetween(random, 0, 364));
    // From 07:30 to 09:00, on a whole minute.
    day.shiftStart = randomDayTime(day.date, 7, 30).addSecs(60 * randomBetween(random, 0, 90));
    day.openingCash = randomPick<double>(random, { 100000, 200000, 250000, 500000 });
    // Zero is listed twice, so about half the days are counted exactly.
    day.countedOff = randomPick<double>(random, { 0, 0, -5000, 2000 });
    const bool edges = kinds & DayEdges;
    // With edges the shift closes at 00:30 the next day, which keeps the bill paid at 00:10 inside
    // it.
    day.closeAt = edges ? randomDayTime(day.date.addDays(1), 0, 30) : randomDayTime(day.date, 22, 0);
    if (kinds & Rounding) {
        day.cashStep = randomPick<qint64>(random, { 100, 500, 1000 });
        day.nonCashStep = randomPick<qint64>(random, { 0, 100 });
    }
    if (kinds & TaxService) {
        day.tax = randomChance(random, 75);
        // Without tax the service charge is forced on, so a day of this kind has at least one of
        // the two. The rate and mode below are drawn even when tax is off.
        day.service = !day.tax || randomChance(random, 50);
        day.taxRate = randomPick<double>(random, { 0.10, 0.11 });
        day.taxMode = randomPick<QString>(random,
            { QStringLiteral("before_discount"), QStringLiteral("after_discount"), QStringLiteral("inclusive") });
    }

    const QList<Product> &products = catalogue();
    // Positions in `catalogue()`; they must move along with its order.
    const int nasi = 0;
    const int teh = 4;
    int numbered = 0;
    // Builds a sale paid on the spot at `paidAt`, without appending it; callers turn it into a
    // held, voided or split one. Each call raises the shared counter, so numbers follow the order
    // of calls, not of times.
    const auto newSale = [&](const QDateTime &paidAt) {
        Sale sale;
        ++numbered;
        sale.id = QStringLiteral("s%1").arg(numbered, 2, 10, QLatin1Char('0'));
        sale.number = QStringLiteral("A-%1").arg(numbered, 3, 10, QLatin1Char('0'));
        sale.orderType = randomPick<QString>(
            random, { QStringLiteral("dine_in"), QStringLiteral("takeaway"), QStringLiteral("lainnya") });
        QList<int> chosen;
        const int lineCount = randomBetween(random, 1, 3);
        while (chosen.size() < lineCount) {
            const int product = randomBetween(random, 0, int(products.size()) - 1);
            if (!chosen.contains(product))
                chosen << product;
        }
        for (int product : std::as_const(chosen)) {
            Line line { product, double(randomBetween(random, 1, 3)), false, false };
            // The option splits Nasi Goreng into up to two lines, so a sale can have more lines
            // than products chosen.
            if (product == nasi && (kinds & Options) && randomChance(random, 60)) {
                line.withOption = true;
                sale.lines << line;
                // The plain product beside the one with its option.
                if (randomChance(random, 60))
                    sale.lines << Line { nasi, double(randomBetween(random, 1, 2)), false, false };
                continue;
            }
            sale.lines << line;
        }
        // The package is always one Nasi Goreng and one Es Teh, appended after the ordinary lines,
        // so Nasi Goreng may stand in the sale both alone and in the package.
        if ((kinds & Packages) && randomChance(random, 20)) {
            sale.lines << Line { nasi, 1, false, true };
            sale.lines << Line { teh, 1, false, true };
        }
        // Catalogue prices only, without the option's price or the package's saving, since the sum
        // merely steers the choice of discount. Three Es Teh at 5000 make 15000, below 20000, so
        // such a bill can only get the percentage.
        double subtotal = 0;
        for (const Line &line : std::as_const(sale.lines))
            subtotal += products.at(line.product).price * line.quantity;
        if ((kinds & Promotions) && randomChance(random, 30)) {
            // A fixed discount only on a bill well above it.
            if (subtotal < 20000 || randomChance(random, 50))
                sale.promoPercent = 10;
            else
                sale.promoAmount = 5000;
        }
        sale.withCustomer = (kinds & Points) && randomChance(random, 35);
        sale.tender = randomTender(random, kinds);
        sale.createdAt = paidAt;
        sale.paidAt = paidAt;
        return sale;
    };

    const int count = randomBetween(random, 6, 13);
    QList<int> minutes;
    // Minutes since midnight: a shift opened at 07:30 gives 450 + 5 = 455, so each of these sales
    // falls after the opening.
    const int first = int(day.shiftStart.time().msecsSinceStartOfDay() / 60000) + 5;
    const int last = 21 * 60;
    for (int i = 0; i < count; ++i)
        minutes << randomBetween(random, first, last);
    // Sorted before any sale is built, so that the sale numbers rise with the minutes. The same
    // minute may occur twice.
    std::sort(minutes.begin(), minutes.end());
    for (int minute : std::as_const(minutes)) {
        const QDateTime at = randomDayTime(day.date, 0, 0).addSecs(60 * minute + randomBetween(random, 0, 59));
        Sale sale = newSale(at);
        // One draw decides between both outcomes: with both kinds set 10 percent are voided and 25
        // percent held, with Holds alone 35 percent are held.
        const int pick = randomBetween(random, 0, 99);
        if ((kinds & Voids) && pick < 10) {
            sale.held = true;
            sale.createdAt = at.addSecs(-60 * randomBetween(random, 5, 40));
            // Without a paid time the sale is skipped by the splits and the refunds further down.
            sale.paidAt.reset();
            sale.voidedAt = at;
        } else if ((kinds & Holds) && pick < 35) {
            sale.held = true;
            sale.createdAt = at.addSecs(-60 * randomBetween(random, 10, 90));
            // A hold reaching back before the opening is moved to one minute after it. Payment
            // comes at least five minutes after the opening, so creation still precedes it.
            if (sale.createdAt < day.shiftStart)
                sale.createdAt = day.shiftStart.addSecs(60);
            if (randomChance(random, 25))
                sale.paidAt.reset();
        }
        // A split by amount is tried first, and a sale that gets it is never split by product as
        // well.
        if (sale.paidAt && (kinds & SplitByAmount) && randomChance(random, 25)) {
            sale.partShare = randomBetween(random, 3, 7) / 10.0;
            sale.restTender = randomTender(random, kinds);
            // A part paid without cash and the rest in cash: the rest is
            // rounded again, so the bill collects more than its total.
            if ((kinds & NonCash) && randomChance(random, 40)) {
                // The change is cleared along with the method because only cash is tendered above
                // the amount due.
                sale.tender.method = Method::Qris;
                sale.tender.changeUpTo = 0;
                sale.restTender.method = Method::Cash;
            }
            // In one case out of five the rest stays owed. Otherwise it is paid by 21:51, before
            // the earliest close at 22:00.
            if (randomChance(random, 80))
                sale.restPaidAt = at.addSecs(60 * randomBetween(random, 3, 50));
        } else if (sale.paidAt && (kinds & SplitByProduct) && randomChance(random, 20)) {
            double units = 0;
            for (const Line &line : std::as_const(sale.lines))
                units += line.inPackage ? 0 : line.quantity;
            // Package lines cannot move. Two free units are needed so that one can move while
            // another stays.
            if (units >= 2) {
                // Holding one unit back keeps the first bill from being emptied. Lines of 2 and 1
                // units leave 2 to move: draws of 2 and 1 move 2 from the first line and nothing
                // from the second.
                double left = units - 1;
                for (const Line &line : std::as_const(sale.lines)) {
                    const double move = line.inPackage ? 0 : std::min(left, double(randomBetween(random, 0, 2)));
                    // Limited to what the line holds, and only what really moved is taken off
                    // `left`. Package lines get a 0, so that `moved` stays parallel to `lines`.
                    sale.moved << std::min(move, line.quantity);
                    left -= sale.moved.last();
                }
                // An all-zero list would still count as a split, because `splitByProduct` only
                // asks whether the list is empty.
                if (std::all_of(sale.moved.cbegin(), sale.moved.cend(), [](double moved) { return moved <= 0; }))
                    sale.moved.clear();
                else
                    sale.restTender = randomTender(random, kinds);
            }
        }
        day.sales << sale;
    }

    if (edges) {
        // Paid before the shift opened: the day's, not the shift's.
        Sale early = newSale(day.shiftStart.addSecs(-60 * randomBetween(random, 5, 25)));
        // From here on `day.sales` is no longer in time order, as the edge sales are appended
        // behind the regular ones.
        early.inShift = false;
        day.sales << early;
        // The day before, to its last second.
        Sale eve = newSale(QDateTime(day.date.addDays(-1), QTime(23, 59, 59, 600), Qt::LocalTime));
        eve.inShift = false;
        day.sales << eve;
        // Held the evening before, paid after midnight before the shift.
        Sale overnight = newSale(randomDayTime(day.date, 0, 10));
        overnight.held = true;
        overnight.createdAt = randomDayTime(day.date.addDays(-1), 23, 50);
        overnight.inShift = false;
        day.sales << overnight;
        // The day's last second, and a bill held before midnight and paid after.
        day.sales << newSale(QDateTime(day.date, QTime(23, 59, 59, 600), Qt::LocalTime));
        // Keeps `inShift` true although the date has changed, since the shift closes only at
        // 00:30.
        Sale late = newSale(randomDayTime(day.date.addDays(1), 0, 10));
        late.held = true;
        late.createdAt = randomDayTime(day.date, 23, 50);
        day.sales << late;
    }

    if (kinds & Refunds) {
        QList<int> candidates;
        for (int i = 0; i < day.sales.size(); ++i) {
            const Sale &sale = day.sales.at(i);
            // Left out are unpaid and voided sales, those outside the shift, those split by
            // product, and bills whose rest is still owed.
            if (!sale.paidAt || !sale.inShift || sale.splitByProduct() || (sale.splitByAmount() && !sale.restPaidAt))
                continue;
            // The last payment counts. It must lie before 21:30, which leaves at least 25 minutes
            // until the latest refund time of 21:55.
            const QDateTime done = sale.restPaidAt ? *sale.restPaidAt : *sale.paidAt;
            if (done < randomDayTime(day.date, 21, 30))
                candidates << i;
        }
        // Without candidates this is 0, so the loop never draws from an empty list.
        int refunds = std::min(int(candidates.size()), randomBetween(random, 1, 3));
        while (refunds-- > 0) {
            // Bills paid in parts are where refunds go wrong most: they get
            // more than their share.
            QList<qsizetype> parted;
            // Collects positions within `candidates`, not sale indexes, because `takeAt` needs a
            // position. The list is rebuilt each round since every removal shifts the rest.
            for (qsizetype i = 0; i < candidates.size(); ++i) {
                if (day.sales.at(candidates.at(i)).splitByAmount())
                    parted << i;
            }
            const qsizetype at = !parted.isEmpty() && randomChance(random, 60)
                ? parted.at(qsizetype(random.bounded(quint32(parted.size()))))
                : qsizetype(random.bounded(quint32(candidates.size())));
            // Taking the entry out means this loop refunds a sale at most once.
            const int index = candidates.takeAt(at);
            const Sale &sale = day.sales.at(index);
            Refund refund;
            refund.sale = index;
            refund.fromRest = sale.splitByAmount() && randomChance(random, 50);
            double units = 0;
            for (const Line &line : sale.lines)
                units += line.quantity;
            // A single unit can only be given back whole, so such a bill is always refunded in
            // full.
            refund.full = units < 2 || randomChance(random, sale.splitByAmount() ? 60 : 45);
            // Draws units line by line, parallel to `sale.lines`, then corrects the two extremes.
            // Nothing drawn becomes one unit of the first line; everything drawn loses one unit of
            // the last. Two lines of one unit, both drawn, end as 1 and 0.
            if (!refund.full) {
                double given = 0;
                for (const Line &line : sale.lines) {
                    const double back = std::min(line.quantity, double(randomBetween(random, 0, 2)));
                    refund.quantities << back;
                    given += back;
                }
                if (given <= 0)
                    refund.quantities.first() = 1;
                else if (given >= units)
                    refund.quantities.last() = std::max(0.0, refund.quantities.last() - 1);
                given = 0;
                for (double back : std::as_const(refund.quantities))
                    given += back;
                if (given <= 0)
                    refund.quantities.first() = 1;
            }
            const QDateTime done = sale.restPaidAt ? *sale.restPaidAt : *sale.paidAt;
            // Five to sixty minutes after the last payment, but at 21:55 at the latest, before the
            // shift closes.
            refund.at = std::min(done.addSecs(60 * randomBetween(random, 5, 60)), randomDayTime(day.date, 21, 55));
            day.refunds << refund;
        }
    }

    // Comes after the refund loop, so the extra bill is no candidate there and keeps exactly the
    // one refund planned for it.
    if ((kinds & Refunds) && (kinds & SplitByAmount) && (kinds & NonCash))
        planPartCashRefund(day);

    if (kinds & CashMoves) {
        const int moves = randomBetween(random, 1, 3);
        for (int i = 0; i < moves; ++i) {
            CashMove move;
            move.type = randomChance(random, 40) ? QStringLiteral("in") : QStringLiteral("out");
            // Between 10000 and 150000 in steps of 5000.
            move.amount = 5000.0 * randomBetween(random, 2, 30);
            move.notes
                = move.type == QLatin1String("in") ? QStringLiteral("Modal tambahan") : QStringLiteral("Beli es batu");
            // At most twelve hours after an opening no later than 09:00, so by 21:00 and inside
            // the shift.
            move.at = day.shiftStart.addSecs(60 * randomBetween(random, 10, 12 * 60));
            day.moves << move;
        }
    }

    if (kinds & OtherTill) {
        const int sales = randomBetween(random, 1, 3);
        for (int i = 0; i < sales; ++i) {
            OtherSale sale;
            sale.id = QStringLiteral("dev2-%1").arg(i + 1);
            sale.number = QStringLiteral("B-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            sale.product = randomBetween(random, 0, int(products.size()) - 1);
            sale.quantity = randomBetween(random, 1, 3);
            sale.method = (kinds & NonCash) && randomChance(random, 40) ? Method::Qris : Method::Cash;
            if (sale.method == Method::Cash && (kinds & Change) && randomChance(random, 50))
                sale.tendered = 100000;
            // From 06:00 to 21:00 without regard to this till's shift, so some of these sales may
            // precede its opening.
            sale.at = randomDayTime(day.date, 6, 0).addSecs(60 * randomBetween(random, 0, 15 * 60));
            day.otherSales << sale;
        }
        const int moves = randomBetween(random, 0, 2);
        for (int i = 0; i < moves; ++i) {
            CashMove move;
            move.type = randomChance(random, 50) ? QStringLiteral("in") : QStringLiteral("out");
            move.amount = 5000.0 * randomBetween(random, 2, 12);
            move.notes = move.type == QLatin1String("in") ? QStringLiteral("Modal DEV2") : QStringLiteral("Beli gas");
            move.at = randomDayTime(day.date, 9, 0).addSecs(60 * randomBetween(random, 0, 11 * 60));
            day.otherMoves << move;
        }
    }
    return day;
}

double Row::settled() const
{
    double sum = 0;
    for (const Settled &payment : payments)
        sum += payment.amount;
    return sum;
}

// Returns a pointer into `rows`, valid only until that list changes, or null when no row has the
// id.
const Row *Ledger::row(const QString &id) const
{
    for (const Row &row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

QString describe(const Day &day, const Ledger &ledger)
{
    // Each event is a time with its finished text; they are gathered by sort of event first and
    // put in order afterwards.
    QList<std::pair<QDateTime, QString>> events;
    for (const Row &row : ledger.rows) {
        QStringList goods;
        for (const SoldLine &line : row.lines)
            goods << QStringLiteral("%1%2 x%3 =%4")
                         .arg(line.name, line.options.isEmpty() ? QString() : QLatin1Char('+') + line.options.join('+'))
                         .arg(line.quantity)
                         .arg(randomDayMoney(line.total));
        QStringList paid;
        for (const Settled &payment : row.payments)
            paid << QStringLiteral("%1 %2").arg(payment.method, randomDayMoney(payment.amount));
        QString text
            = QStringLiteral("%1 %2 %3 %4 [%5]").arg(row.id, row.device, row.cashier, row.orderType, row.status);
        // A rest names the bill it completes. Another row whose bill is not itself belongs to that
        // bill without being its rest.
        if (row.rest)
            text += QStringLiteral(" rest of %1").arg(row.bill);
        else if (row.bill != row.id)
            text += QStringLiteral(" bill %1").arg(row.bill);
        if (!goods.isEmpty())
            text += QStringLiteral(" | ") + goods.join(QStringLiteral(", "));
        text += QStringLiteral(" | tax %1 service %2 rounding %3 discount %4")
                    .arg(randomDayMoney(row.tax), randomDayMoney(row.service), randomDayMoney(row.rounding),
                        randomDayMoney(row.discount));
        if (row.pointsEarned > 0)
            text += QStringLiteral(" points %1").arg(row.pointsEarned);
        text += QStringLiteral(" | settled ")
            + (paid.isEmpty() ? QStringLiteral("nothing") : paid.join(QStringLiteral(" + ")));
        // The row is listed under its payment time, so the time of creation is added only where it
        // differs.
        if (row.paidAt && *row.paidAt != row.createdAt)
            text += QStringLiteral(" (created %1)").arg(randomDayClock(row.createdAt));
        if (!row.how.isEmpty())
            text += QStringLiteral(" {%1}").arg(row.how);
        events.append({ row.at(), text });
    }
    for (const RefundFact &refund : ledger.refunds) {
        QStringList lines;
        for (const auto &[index, units] : refund.lines)
            lines << QStringLiteral("line %1 x%2").arg(index).arg(units);
        events.append({ refund.at,
            QStringLiteral("refund of %1 %2 %3 (%4) by %5 on %6")
                    .arg(refund.bill, refund.full ? QStringLiteral("full") : QStringLiteral("partial"),
                        randomDayMoney(refund.amount), lines.join(QStringLiteral(", ")), refund.cashier, refund.device)
                + (refund.how.isEmpty() ? QString() : QStringLiteral(" {%1}").arg(refund.how)) });
    }
    for (const Entry &entry : ledger.entries)
        events.append({ entry.at,
            QStringLiteral("cash %1 %2 \"%3\" %4 on %5")
                .arg(entry.type, randomDayMoney(entry.amount), entry.notes, entry.cashier,
                    entry.device.isEmpty() ? QStringLiteral("(pulled)") : entry.device) });
    // Compares times only. Being stable, it keeps events of the same moment in the order added:
    // rows, then refunds, then cash entries.
    std::stable_sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QStringList out;
    // The seed and the hexadecimal kinds are all `generate` needs to build the same day again.
    out << QStringLiteral("seed %1, kinds 0x%2 (%3)").arg(day.seed).arg(day.kinds, 0, 16).arg(kindNames(day.kinds));
    // Each chained `arg` fills the lowest placeholders left, so the calls must stay in this order:
    // the five texts take %1 to %5, the cash step %6, and so on up to service at %11.
    out << QStringLiteral("day %1, shift %2 .. %3, opening cash %4, counted %5 off, steps cash %6 non-cash %7, "
                          "tax %8 %9 %10, service %11")
               .arg(day.date.toString(Qt::ISODate), randomDayClock(day.shiftStart), randomDayClock(day.closeAt),
                   randomDayMoney(day.openingCash), randomDayMoney(day.countedOff))
               .arg(day.cashStep)
               .arg(day.nonCashStep)
               .arg(day.tax ? QStringLiteral("on") : QStringLiteral("off"))
               .arg(day.taxRate)
               .arg(day.taxMode, day.service ? QStringLiteral("on") : QStringLiteral("off"));
    for (const auto &[time, text] : std::as_const(events))
        out << QStringLiteral("  %1  %2").arg(randomDayClock(time), text);
    // Notes carry no time, so they follow after the sorted events.
    for (const QString &note : ledger.notes)
        out << QStringLiteral("  note: ") + note;
    return out.join(QLatin1Char('\n'));
}

} // namespace RandomDay
