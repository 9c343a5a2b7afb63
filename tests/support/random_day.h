#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A seeded random day of one till ("Budi" on this till, a shift opened in the
// morning) and of a second till whose rows arrive through the cloud's pull.
// `generate` only plans the day: what is sold, when, how it is paid, what is
// given back. RandomDayTill writes the plan through the till's own write
// paths and keeps, in a Ledger, what each step left in the drawer and in the
// payments; RandomDayAccount works out every figure from that Ledger alone.
// The same seed and kinds always give the same day.
namespace RandomDay {

// The kinds of events a day may hold; a day holds only the kinds given, so a
// figure that still differs can be traced to one kind of event.
enum Kind : quint32 {
    Change = 1u << 0, // cash tendered above the amount due
    Promotions = 1u << 1, // an order discount, by percent or fixed
    Packages = 1u << 2, // lines sold together below their prices
    TaxService = 1u << 3, // tax and service charge on every order
    Rounding = 1u << 4, // cash and non-cash rounding steps
    SplitByAmount = 1u << 5, // part paid now, the rest paid later or owed
    SplitByProduct = 1u << 6, // lines moved to a bill of their own
    Refunds = 1u << 7, // full and partial refunds (with SplitByAmount and NonCash, of a bill paid partly in cash)
    Voids = 1u << 8, // held orders voided
    Holds = 1u << 9, // orders held, paid later or left unpaid
    CashMoves = 1u << 10, // manual cash in and out
    OtherTill = 1u << 11, // another till's sales and cash entries, pulled
    DayEdges = 1u << 12, // sales before the shift, around midnight, the day before
    Options = 1u << 13, // a line with a paid option beside the plain product
    Points = 1u << 14, // a customer earning points
    NonCash = 1u << 15, // QRIS and card payments
    AllKinds = (1u << 16) - 1,
};
QString kindNames(quint32 kinds);

enum class Method { Cash, Qris, Card };
QString methodText(Method method);

struct Tender
{
    Method method = Method::Cash;
    // Cash only: rounded up to this many rupiah above the amount charged
    // (0: the exact amount).
    int changeUpTo = 0;
};

struct Line
{
    int product = 0; // index into catalogue()
    double quantity = 1;
    bool withOption = false;
    // Part of the package of its sale.
    bool inPackage = false;
};

struct Sale
{
    QString id;
    QString number;
    QString orderType;
    QList<Line> lines;
    double promoPercent = 0;
    double promoAmount = 0;
    bool withCustomer = false;
    // Held first at `createdAt`, paid at `paidAt`; unheld sales are created
    // when they are paid.
    bool held = false;
    QDateTime createdAt;
    std::optional<QDateTime> paidAt; // none: never paid (held, or voided)
    std::optional<QDateTime> voidedAt;
    Tender tender;
    // Paid in two parts: this share of the bill now (whole thousands), the
    // rest with `restTender` at `restPaidAt`, or owed at the day's end when
    // that is none.
    double partShare = 0;
    Tender restTender;
    std::optional<QDateTime> restPaidAt;
    // Moved to a bill of its own before payment: units per line (0: stays),
    // that bill paid with `restTender` at `paidAt`.
    QList<double> moved;
    // Paid within the shift (its time lies between the shift's open and close).
    bool inShift = true;

    bool splitByAmount() const { return partShare > 0; }
    bool splitByProduct() const { return !moved.isEmpty(); }
};

struct Refund
{
    int sale = 0; // index into Day::sales
    bool full = true;
    // Partial: units given back per refundable line of the bill.
    QList<double> quantities;
    // Refunded from the row of the bill's rest when it has one.
    bool fromRest = false;
    QDateTime at;
};

struct CashMove
{
    QString type; // "in" or "out"
    double amount = 0;
    QString notes;
    QDateTime at;
};

// A sale of the other till as the cloud's history brings it.
struct OtherSale
{
    QString id;
    QString number;
    int product = 0;
    double quantity = 1;
    Method method = Method::Cash;
    double tendered = 0; // cash only; 0: the exact total
    QDateTime at;
};

struct Day
{
    quint32 seed = 0;
    quint32 kinds = 0;
    QDate date;
    QDateTime shiftStart;
    QDateTime closeAt;
    double openingCash = 0;
    // Counted at the close: the expected drawer plus this.
    double countedOff = 0;
    qint64 cashStep = 0;
    qint64 nonCashStep = 0;
    bool tax = false;
    double taxRate = 0;
    QString taxMode;
    bool service = false;
    QList<Sale> sales;
    QList<Refund> refunds;
    QList<CashMove> moves;
    QList<OtherSale> otherSales;
    QList<CashMove> otherMoves;
};

struct Product
{
    QString id;
    QString name;
    double price = 0;
    QString category;
};
const QList<Product> &catalogue();
// Nasi Goreng's paid option.
inline const QString kOptionName = QStringLiteral("Keju");
inline constexpr double kOptionPrice = 3000;
inline const QString kPackageName = QStringLiteral("Paket Hemat");
inline constexpr double kPackageSaving = 3000;

inline const QString kThisCashier = QStringLiteral("Budi");
inline const QString kOtherDevice = QStringLiteral("DEV2");
inline const QString kOtherCashier = QStringLiteral("Dewi");

Day generate(quint32 seed, quint32 kinds);

// What the writes left, as plain facts: every stored row with what each of
// its payments settled (a tender's change never counts), every refund with
// what it gave back, every cash entry.
struct Settled
{
    QString method; // "cash", "qris", "card"
    QString label;
    double amount = 0;
};

struct SoldLine
{
    QString name;
    double quantity = 0;
    double price = 0; // the product's own price, without its option
    double total = 0; // the line as sold, with its option
    QStringList options;
};

struct Row
{
    QString id;
    QString bill; // the id of the bill's first row (itself for a bill's first row)
    bool rest = false; // carries the rest of a bill paid in parts
    QString device;
    QString cashier;
    QString orderType;
    QDateTime createdAt;
    std::optional<QDateTime> paidAt;
    QString status;
    QList<Settled> payments;
    QList<SoldLine> lines; // the goods; none on a rest
    double tax = 0;
    double service = 0;
    double rounding = 0;
    double discount = 0;
    int pointsEarned = 0;
    // How another till's upload of the row read, where it matters.
    QString how;

    double settled() const;
    QDateTime at() const { return paidAt ? *paidAt : createdAt; }
    bool paid() const { return paidAt.has_value() || status == QLatin1String("completed"); }
};

struct RefundFact
{
    QString bill;
    bool full = true;
    double amount = 0;
    // The bill's refundable lines given back: line index, units.
    QList<std::pair<int, double>> lines;
    QDateTime at;
    QString device;
    QString cashier;
    // What the customer's points balance lost to the refund.
    int pointsBack = 0;
    // How another till's entries of the refund read, where it matters.
    QString how;
};

struct Entry
{
    QString type;
    double amount = 0;
    QString notes;
    QDateTime at;
    QString device; // empty for a pulled entry
    QString cashier;
};

struct Ledger
{
    QList<Row> rows;
    QList<RefundFact> refunds;
    QList<Entry> entries;
    // The seed's plan notes what could not be written as planned.
    QStringList notes;

    const Row *row(const QString &id) const;
};

// The day's events in time order, one a line, with what each payment
// settled and each refund gave back.
QString describe(const Day &day, const Ledger &ledger);

} // namespace RandomDay
