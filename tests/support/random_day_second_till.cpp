#include "support/random_day_second_till.h"

#include "cloud/api_sync_service.h"
#include "support/sale_completion_rig.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

// Inside RandomDay, not a using-directive: these files compile in unity
// batches, where a directive would reach the next file's names.
namespace RandomDay {
namespace {

// How a payment reached the cloud.
enum class PayShape {
    Applied, // the tender, what it applied and its change
    AmountOnly, // the amount alone, as a till's sale upload sends it (a cash tender whole)
    ChangeOnly, // the tender and its change, no applied amount
    AppliedNotNumber, // the tender, an applied amount that is no number, the change
    NoAmount, // the method alone
};

struct SecondPay
{
    Method method = Method::Cash;
    double settled = 0;
    double tendered = 0; // cash only; 0: the amount settled
    // The method key alone ("cash", "qris_3", "edc_5"), no label.
    bool keyOnly = false;
    PayShape shape = PayShape::Applied;
};

// One bill of the second till, as its cashier made it.
struct SecondSale : OtherSale
{
    // Paid in parts: this part (whole thousands) now with `method` and
    // `tendered` (0: the part exactly), the rest with `restMethod` at
    // `restAt`.
    double part = 0;
    Method restMethod = Method::Qris;
    QDateTime restAt;
    // Partly given back: these units at `refundAt`; the refund's entries
    // name the sale (by its sync id) and the lines given back, or leave
    // them to the number in their notes.
    double refundUnits = 0;
    QDateTime refundAt;
    bool namesSale = false;
    bool namesLines = false;
    // How its payments were uploaded (the rest's for a bill paid in parts).
    bool keyOnly = false;
    PayShape shape = PayShape::Applied;
    bool restKeyOnly = false;
    PayShape restShape = PayShape::Applied;

    double total() const { return catalogue().at(product).price * quantity; }
    QString refundNumber() const { return QStringLiteral("R-") + number; }
};

int secondBetween(QRandomGenerator &random, int low, int high)
{
    return low + int(random.bounded(quint32(high - low + 1)));
}

bool secondChance(QRandomGenerator &random, int percent)
{
    return int(random.bounded(100u)) < percent;
}

// Whether the cloud lists a refund's entry with its own id of the sale
// (which names no row on any till) rather than the sync id the till sent.
bool cloudLinksByItsOwnId(const Day &day)
{
    return QRandomGenerator(day.seed ^ 0x3c6ef372u).bounded(2u) == 1;
}

// A sale under the number of one this till gives back (paid whole), given
// back too, before or after it: two refunded sales of one "R-" number.
void addSaleOfSharedNumber(const Day &day, QRandomGenerator &random, SecondSale &sale)
{
    QList<const Refund *> candidates;
    for (const Refund &refund : day.refunds) {
        const Sale &mine = day.sales.at(refund.sale);
        if (mine.paidAt && !mine.splitByAmount() && !mine.splitByProduct())
            candidates << &refund;
    }
    if (candidates.isEmpty())
        return;
    const Refund &mine = *candidates.at(qsizetype(random.bounded(quint32(candidates.size()))));
    const Sale &mineSale = day.sales.at(mine.sale);
    const QDateTime opening(day.date, QTime(6, 0), Qt::LocalTime);
    const QDateTime lastRefund(day.date, QTime(21, 25), Qt::LocalTime);
    sale.number = mineSale.number;
    sale.product = secondBetween(random, 0, int(catalogue().size()) - 1);
    sale.quantity = secondBetween(random, 2, 3);
    sale.method = (day.kinds & NonCash) && secondChance(random, 40) ? Method::Qris : Method::Cash;
    sale.at = std::max(opening, mineSale.paidAt->addSecs(60 * secondBetween(random, -90, 30)));
    sale.refundAt
        = std::min(std::max(mine.at.addSecs(60 * secondBetween(random, -40, 40)), sale.at.addSecs(5 * 60)), lastRefund);
    sale.refundUnits = secondBetween(random, 1, int(sale.quantity) - 1);
    sale.namesSale = secondChance(random, 50);
    if (sale.refundAt <= sale.at)
        sale.refundUnits = 0;
}

// The Day's other sales, and from the seed a sale partly given back, a bill
// paid in parts, a sale of a number this till gives back too and a card
// sale, each uploaded in a shape of its own; none without the other till's
// kind.
QList<SecondSale> secondTillSales(const Day &day)
{
    QList<SecondSale> sales;
    if (!(day.kinds & OtherTill))
        return sales;
    for (const OtherSale &other : day.otherSales) {
        SecondSale sale;
        sale.id = other.id;
        sale.number = other.number;
        sale.product = other.product;
        sale.quantity = other.quantity;
        sale.method = other.method;
        sale.tendered = other.tendered;
        sale.at = other.at;
        sales << sale;
    }
    QRandomGenerator random(day.seed ^ 0x2b7e1516u);
    const int products = int(catalogue().size());
    const auto next = [&sales](SecondSale &sale) {
        const int n = int(sales.size()) + 1;
        sale.id = QStringLiteral("dev2-%1").arg(n);
        sale.number = QStringLiteral("B-%1").arg(n, 3, 10, QLatin1Char('0'));
    };
    const auto cashTender = [&](double amount) {
        if (!(day.kinds & Change) || random.bounded(100u) < 40)
            return 0.0;
        const double note = random.bounded(2u) ? 50000.0 : 100000.0;
        return std::ceil((amount + 1) / note) * note;
    };
    const QDateTime morning(day.date, QTime(9, 0), Qt::LocalTime);
    if (random.bounded(100u) < 75) {
        SecondSale sale;
        next(sale);
        sale.product = secondBetween(random, 0, products - 1);
        sale.quantity = secondBetween(random, 2, 3);
        sale.method = (day.kinds & NonCash) && random.bounded(100u) < 35 ? Method::Qris : Method::Cash;
        sale.at = morning.addSecs(60 * secondBetween(random, 0, 10 * 60));
        if (sale.method == Method::Cash)
            sale.tendered = cashTender(sale.total());
        sale.refundUnits = secondBetween(random, 1, int(sale.quantity) - 1);
        sale.refundAt = sale.at.addSecs(60 * secondBetween(random, 5, 60));
        sale.namesSale = random.bounded(2u);
        sales << sale;
    }
    if (random.bounded(100u) < 75) {
        SecondSale sale;
        next(sale);
        sale.product = secondBetween(random, 0, products - 1);
        sale.quantity = secondBetween(random, 1, 3);
        sale.at = morning.addSecs(60 * secondBetween(random, 0, 10 * 60));
        const double part = std::floor(sale.total() * secondBetween(random, 3, 7) / 10 / 1000) * 1000;
        if (part >= 1000 && part < sale.total()) {
            sale.part = part;
            sale.tendered = cashTender(part);
            sale.restMethod = day.kinds & NonCash ? Method::Qris : Method::Cash;
            sale.restAt = sale.at.addSecs(60 * secondBetween(random, 5, 40));
        }
        sales << sale;
    }

    // The shapes below from a stream of their own, so the sales above stay
    // as the seed made them.
    QRandomGenerator shapes(day.seed ^ 0x6a09e667u);
    if (secondChance(shapes, 75)) {
        SecondSale sale;
        next(sale);
        addSaleOfSharedNumber(day, shapes, sale);
        if (sale.refundUnits > 0) {
            if (sale.method == Method::Cash && (day.kinds & Change) && secondChance(shapes, 50))
                sale.tendered = std::ceil((sale.total() + 1) / 50000.0) * 50000.0;
            sales << sale;
        }
    }
    if ((day.kinds & NonCash) && secondChance(shapes, 70)) {
        SecondSale sale;
        next(sale);
        sale.product = secondBetween(shapes, 0, products - 1);
        sale.quantity = secondBetween(shapes, 1, 2);
        sale.method = Method::Card;
        sale.at = morning.addSecs(60 * secondBetween(shapes, 0, 11 * 60));
        sales << sale;
    }
    const auto shapeOf = [&shapes](Method method) {
        const QList<PayShape> cash { PayShape::Applied, PayShape::AmountOnly };
        const QList<PayShape> other { PayShape::Applied, PayShape::AmountOnly, PayShape::NoAmount };
        const QList<PayShape> &from = method == Method::Cash ? cash : other;
        return from.at(qsizetype(shapes.bounded(quint32(from.size()))));
    };
    for (SecondSale &sale : sales) {
        sale.keyOnly = secondChance(shapes, 50);
        if (sale.part > 0) {
            // A cash part: its tender with what it applied, or with its
            // change alone, or beside an applied amount that is no number.
            const QList<PayShape> tenders { PayShape::Applied, PayShape::ChangeOnly, PayShape::AppliedNotNumber };
            sale.shape = tenders.at(qsizetype(shapes.bounded(quint32(tenders.size()))));
            sale.restKeyOnly = secondChance(shapes, 50);
            sale.restShape = shapeOf(sale.restMethod);
        } else {
            sale.shape = shapeOf(sale.method);
        }
        if (sale.refundUnits > 0)
            sale.namesLines = secondChance(shapes, 60);
    }
    return sales;
}

QString secondMethodKey(Method method, bool keyOnly)
{
    switch (method) {
    case Method::Cash:
        return QStringLiteral("cash");
    case Method::Qris:
        return keyOnly ? QStringLiteral("qris_") + QLatin1String(RandomDaySecondTill::kQrisMethodId)
                       : QStringLiteral("qris");
    case Method::Card:
        return QStringLiteral("edc_") + QLatin1String(RandomDaySecondTill::kEdcMethodId);
    }
    return {};
}

// The label the second till sent with a payment.
QString secondSentLabel(Method method)
{
    switch (method) {
    case Method::Cash:
        return QStringLiteral("Tunai");
    case Method::Qris:
        return QStringLiteral("QRIS");
    case Method::Card:
        return QString::fromLatin1(RandomDaySecondTill::kEdcMethodName);
    }
    return {};
}

// What every figure names the payment by: the label sent with it, else the
// outlet's own name of the method its key names.
QString secondLabel(const SecondPay &pay)
{
    // The labelled QRIS payment names no method of the outlet ("qris").
    if (pay.keyOnly && pay.method == Method::Qris)
        return QString::fromLatin1(RandomDaySecondTill::kQrisMethodName);
    return secondSentLabel(pay.method);
}

std::string secondText(const QString &text)
{
    return text.toStdString();
}

double secondAmount(const SecondPay &pay)
{
    return pay.method == Method::Cash && pay.tendered > pay.settled ? pay.tendered : pay.settled;
}

// A payment as the second till's upload sent it.
OrderedJson secondPayment(const SecondPay &pay)
{
    OrderedJson payment = OrderedJson::object();
    payment["method"] = secondText(secondMethodKey(pay.method, pay.keyOnly));
    if (pay.shape != PayShape::NoAmount) {
        const double amount = secondAmount(pay);
        payment["amount"] = amount;
        if (pay.shape == PayShape::Applied)
            payment["applied_amount"] = pay.settled;
        else if (pay.shape == PayShape::AppliedNotNumber)
            payment["applied_amount"] = "";
        if (pay.shape != PayShape::AmountOnly)
            payment["change_amount"] = amount - pay.settled;
    }
    if (!pay.keyOnly)
        payment["method_label"] = secondText(secondSentLabel(pay.method));
    return payment;
}

// The payment as the row's description shows it.
QString secondPayHow(const SecondPay &pay)
{
    QString how = secondMethodKey(pay.method, pay.keyOnly) + (pay.keyOnly ? QStringLiteral(" unlabelled") : QString());
    switch (pay.shape) {
    case PayShape::Applied:
        break;
    case PayShape::AmountOnly:
        how += QStringLiteral(" amount %1 only").arg(secondAmount(pay));
        break;
    case PayShape::ChangeOnly:
        how += QStringLiteral(" tender %1 change %2, no applied")
                   .arg(secondAmount(pay))
                   .arg(secondAmount(pay) - pay.settled);
        break;
    case PayShape::AppliedNotNumber:
        how += QStringLiteral(" tender %1 change %2, applied \"\"")
                   .arg(secondAmount(pay))
                   .arg(secondAmount(pay) - pay.settled);
        break;
    case PayShape::NoAmount:
        how += QStringLiteral(" without amount");
        break;
    }
    return how;
}

OrderedJson secondLine(const QString &productId, const QString &name, double quantity, double price)
{
    OrderedJson line = OrderedJson::object();
    line["product_id"] = secondText(productId);
    line["product_name"] = secondText(name);
    line["quantity"] = quantity;
    line["unit_price"] = price;
    line["total"] = price * quantity;
    line["notes"] = "";
    return line;
}

// A sale row as the second till's upload sent it (the keys of its sale
// upload), without the cloud's id.
OrderedJson secondSaleRow(const QString &syncId, const QString &number, const QString &status, const QDateTime &at,
    OrderedJson line, double grandTotal, OrderedJson payment)
{
    OrderedJson row = OrderedJson::object();
    row["type"] = "transaction";
    row["sync_id"] = secondText(syncId);
    row["order_number"] = secondText(number);
    row["order_type"] = "takeaway";
    row["table_name"] = nullptr;
    row["customer_id"] = nullptr;
    row["customer_name"] = nullptr;
    row["points_redeemed"] = 0;
    row["point_discount_amount"] = 0;
    row["cashier_name"] = secondText(kOtherCashier);
    row["device_id"] = secondText(kOtherDevice);
    row["items"] = OrderedJson::array({ std::move(line) });
    row["payments"] = OrderedJson::array({ payment });
    row["subtotal"] = grandTotal;
    row["discount"] = 0;
    row["tax"] = 0;
    row["service_charge"] = 0;
    row["grand_total"] = grandTotal;
    row["mdr_amount"] = 0;
    row["mdr_fee_amount"] = 0;
    row["rounding_amount"] = 0;
    row["payment_method_type"] = payment["method"];
    row["status"] = secondText(status);
    row["void_reason"] = nullptr;
    row["void_approved_by"] = nullptr;
    row["promo_code"] = nullptr;
    row["promo_type"] = nullptr;
    row["created_at"] = secondText(IsoTime::toLocalIso(at));
    row["updated_at"] = row["created_at"];
    return row;
}

OrderedJson secondEntry(
    const QString &syncId, const QString &type, double amount, const QString &notes, const QDateTime &at)
{
    OrderedJson entry = OrderedJson::object();
    entry["sync_id"] = secondText(syncId);
    entry["type"] = secondText(type);
    entry["amount"] = amount;
    entry["notes"] = secondText(notes);
    entry["cashier_name"] = secondText(kOtherCashier);
    entry["created_at"] = secondText(IsoTime::toLocalIso(at));
    return entry;
}

struct CloudDay
{
    OrderedJson sales = OrderedJson::array();
    OrderedJson entries = OrderedJson::array();
};

Row secondRow(const QString &id, const QString &bill, const QDateTime &at)
{
    Row row;
    row.id = id;
    row.bill = bill;
    row.device = kOtherDevice;
    row.cashier = kOtherCashier;
    row.orderType = QStringLiteral("takeaway");
    row.createdAt = at;
    return row;
}

// The second till's rows as its uploads had left them in the cloud by
// `asOf`, and what its day kept by then, into `ledger`.
void secondTillDay(const Day &day, const QDateTime &asOf, CloudDay &cloud, Ledger &ledger)
{
    for (const SecondSale &sale : secondTillSales(day)) {
        if (sale.at > asOf)
            continue;
        const RandomDay::Product &product = catalogue().at(sale.product);
        const OrderedJson line = secondLine(product.id, product.name, sale.quantity, product.price);
        Row row = secondRow(sale.id, sale.id, sale.at);
        row.lines << SoldLine { product.name, sale.quantity, product.price, sale.total(), {} };
        if (sale.part > 0) {
            const double rest = sale.total() - sale.part;
            const SecondPay part { sale.method, sale.part, sale.tendered, sale.keyOnly, sale.shape };
            row.status = QStringLiteral("partial");
            row.payments << Settled { methodText(sale.method), secondLabel(part), sale.part };
            row.how = secondPayHow(part);
            cloud.sales.push_back(
                secondSaleRow(sale.id, sale.number, row.status, sale.at, line, sale.total(), secondPayment(part)));
            const QString restId = sale.id + QStringLiteral("-sisa");
            ledger.rows << row;
            if (sale.restAt > asOf)
                continue;
            const SecondPay paid { sale.restMethod, rest, 0, sale.restKeyOnly, sale.restShape };
            cloud.sales.push_back(
                secondSaleRow(restId, sale.number + QStringLiteral("-S2"), QStringLiteral("completed"), sale.restAt,
                    secondLine(QStringLiteral("split-sisa-") + sale.id,
                        QStringLiteral("Sisa Pembayaran — ") + sale.number, 1, rest),
                    rest, secondPayment(paid)));
            Row restRow = secondRow(restId, sale.id, sale.restAt);
            restRow.rest = true;
            restRow.status = QStringLiteral("completed");
            restRow.payments << Settled { methodText(sale.restMethod), secondLabel(paid), rest };
            restRow.how = secondPayHow(paid);
            ledger.rows << restRow;
            continue;
        }
        const bool refunded = sale.refundUnits > 0 && sale.refundAt <= asOf;
        const SecondPay paid { sale.method, sale.total(), sale.tendered, sale.keyOnly, sale.shape };
        row.status = refunded ? QStringLiteral("partial_refund") : QStringLiteral("completed");
        row.payments << Settled { methodText(sale.method), secondLabel(paid), sale.total() };
        row.how = secondPayHow(paid);
        ledger.rows << row;
        OrderedJson uploaded = secondSaleRow(sale.id, refunded ? sale.refundNumber() : sale.number, row.status, sale.at,
            line, sale.total(), secondPayment(paid));
        if (refunded) {
            uploaded["void_reason"] = "REFUND: Salah pesan";
            uploaded["void_approved_by"] = "Ani";
        }
        cloud.sales.push_back(std::move(uploaded));
        if (!refunded)
            continue;

        // The refund's entries as that till wrote them: the refund, and the
        // cash that left its drawer when the sale was paid in cash.
        const double amount = product.price * sale.refundUnits;
        OrderedJson given = secondEntry(QStringLiteral("REF-") + sale.id, QStringLiteral("refund"), amount,
            QStringLiteral("REFUND PARSIAL: %1 | Alasan: Salah pesan | Disetujui: Ani | Bayar: %2")
                .arg(sale.refundNumber(), secondLabel(paid)),
            sale.refundAt);
        RefundFact fact;
        fact.bill = sale.id;
        fact.full = false;
        fact.amount = amount;
        fact.at = sale.refundAt;
        fact.device = kOtherDevice;
        fact.cashier = kOtherCashier;
        QStringList how;
        if (sale.namesSale) {
            given["sale_id"] = secondText(sale.id);
            how << (cloudLinksByItsOwnId(day) ? QStringLiteral("sale named, listed by the cloud's id")
                                              : QStringLiteral("sale named"));
        } else {
            how << QStringLiteral("sale by the notes' number");
        }
        if (sale.namesLines) {
            OrderedJson back = OrderedJson::object();
            back["productName"] = secondText(product.name);
            back["quantity"] = sale.refundUnits;
            back["price"] = product.price;
            back["productId"] = secondText(product.id);
            back["line"] = 0;
            given["refund_items"] = OrderedJson::array({ back });
            fact.lines.append({ 0, sale.refundUnits });
            how << QStringLiteral("lines named");
        }
        fact.how = how.join(QStringLiteral(", "));
        cloud.entries.push_back(std::move(given));
        if (sale.method == Method::Cash) {
            OrderedJson out = secondEntry(QStringLiteral("REFCASH-") + sale.id, QStringLiteral("out"), amount,
                QStringLiteral("Pengeluaran Kas – Refund ") + sale.refundNumber(), sale.refundAt);
            if (sale.namesSale)
                out["sale_id"] = secondText(sale.id);
            cloud.entries.push_back(std::move(out));
        }
        ledger.refunds << fact;
    }
    for (qsizetype i = 0; i < day.otherMoves.size(); ++i) {
        const CashMove &move = day.otherMoves.at(i);
        if (move.at > asOf)
            continue;
        cloud.entries.push_back(
            secondEntry(QStringLiteral("CASH-dev2-%1").arg(i + 1), move.type, move.amount, move.notes, move.at));
        ledger.entries << Entry { move.type, move.amount, move.notes, move.at, QString(), kOtherCashier };
    }
}

} // namespace
} // namespace RandomDay

RandomDaySecondTill::RandomDaySecondTill(SaleCompletionRig &rig, const RandomDay::Day &day) : m_rig(rig), m_day(day)
{
    m_cloud.setSaleLink(
        RandomDay::cloudLinksByItsOwnId(day) ? CloudHistory::SaleLink::CloudId : CloudHistory::SaleLink::AsSent);
    m_rig.standIn().setResponder([this](const StandInCloud::Request &request) { return m_cloud.answer(request); });
}

RandomDaySecondTill::~RandomDaySecondTill()
{
    m_rig.standIn().setResponder({});
}

bool RandomDaySecondTill::arrive(const QDateTime &at, RandomDay::Ledger *ledger)
{
    Clock::setFixed(at);
    // What this till has done so far reaches the cloud first, as the sync
    // engine's push would have sent it.
    QCoro::waitFor(m_rig.parts().sync.triggerPushNow());
    m_rig.settle();
    const auto keepSent = [this](const QString &path, qsizetype &seen) {
        const QList<StandInCloud::Request> sent = m_rig.standIn().requests("POST", path);
        for (; seen < sent.size(); ++seen)
            m_cloud.keepUpload(sent.at(seen));
    };
    keepSent(QStringLiteral("/sync/upload"), m_salesSeen);
    keepSent(QStringLiteral("/cash-register"), m_entriesSeen);

    RandomDay::CloudDay second;
    RandomDay::Ledger kept;
    RandomDay::secondTillDay(m_day, at, second, kept);
    for (const OrderedJson &sale : second.sales)
        m_cloud.keepSale(sale);
    for (const OrderedJson &entry : second.entries)
        m_cloud.keepCashEntry(entry);

    const int pulledSales = QCoro::waitFor(m_rig.cloud().api().syncTransactionsFromServer());
    const int pulledEntries = QCoro::waitFor(m_rig.cloud().api().syncCashRegisterEntriesFromServer());
    m_rig.settle();
    if (ledger) {
        ledger->rows << kept.rows;
        ledger->refunds << kept.refunds;
        ledger->entries << kept.entries;
    }
    const bool entriesListed = m_entriesSeen > 0 || !second.entries.empty();
    if (pulledSales < 0 || (entriesListed && pulledEntries <= 0)) {
        const QString note = QStringLiteral("the second till's rows not pulled at %1: %2 sales, %3 cash entries")
                                 .arg(at.toString(QStringLiteral("HH:mm")))
                                 .arg(pulledSales)
                                 .arg(pulledEntries);
        if (ledger)
            ledger->notes << note;
        return false;
    }
    return true;
}
