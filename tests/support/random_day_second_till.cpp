#include "support/random_day_second_till.h"

#include "cloud/api_sync_service.h"
#include "support/sale_completion_rig.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

// Inside RandomDay, not a using-directive: these files compile in unity
// batches, where a directive would reach the next file's names.
namespace RandomDay {
namespace {

// One bill of the second till, as its cashier made it.
struct SecondSale : OtherSale
{
    // Paid in parts: this part (whole thousands) now with `method` and
    // `tendered` (0: the part exactly), the rest with `restMethod` at
    // `restAt`.
    double part = 0;
    Method restMethod = Method::Qris;
    QDateTime restAt;
    // Partly given back: these units at `refundAt`; the cloud names the
    // sale and the lines in the refund's entries, or only the notes do.
    double refundUnits = 0;
    QDateTime refundAt;
    bool cloudNamesSale = false;

    double total() const { return catalogue().at(product).price * quantity; }
    QString refundNumber() const { return QStringLiteral("R-") + number; }
};

int secondBetween(QRandomGenerator &random, int low, int high)
{
    return low + int(random.bounded(quint32(high - low + 1)));
}

// The Day's other sales, and from the seed a sale partly given back and a
// bill paid in parts; none without the other till's kind.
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
        sale.cloudNamesSale = random.bounded(2u);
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
    return sales;
}

QString secondMethodKey(Method method)
{
    return method == Method::Cash ? QStringLiteral("cash") : QStringLiteral("qris");
}

QString secondMethodLabel(Method method)
{
    return method == Method::Cash ? QStringLiteral("Tunai") : QStringLiteral("QRIS");
}

std::string secondText(const QString &text)
{
    return text.toStdString();
}

// A payment as the upload sends it, with the label the cloud names it by.
OrderedJson secondPayment(Method method, double settled, double tendered)
{
    const double amount = method == Method::Cash && tendered > settled ? tendered : settled;
    OrderedJson payment = OrderedJson::object();
    payment["method"] = secondText(secondMethodKey(method));
    payment["amount"] = amount;
    payment["applied_amount"] = settled;
    payment["change_amount"] = amount - settled;
    payment["method_label"] = secondText(secondMethodLabel(method));
    return payment;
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

// The second till's rows as its uploads had left them in the cloud by
// `asOf`, and what its day kept by then, into `ledger`.
void secondTillDay(const Day &day, const QDateTime &asOf, CloudDay &cloud, Ledger &ledger)
{
    for (const SecondSale &sale : secondTillSales(day)) {
        if (sale.at > asOf)
            continue;
        const RandomDay::Product &product = catalogue().at(sale.product);
        const OrderedJson line = secondLine(product.id, product.name, sale.quantity, product.price);
        Row row;
        row.id = sale.id;
        row.bill = sale.id;
        row.device = kOtherDevice;
        row.cashier = kOtherCashier;
        row.orderType = QStringLiteral("takeaway");
        row.createdAt = sale.at;
        row.lines << SoldLine { product.name, sale.quantity, product.price, sale.total(), {} };
        if (sale.part > 0) {
            const double rest = sale.total() - sale.part;
            row.status = QStringLiteral("partial");
            row.payments << Settled { methodText(sale.method), secondMethodLabel(sale.method), sale.part };
            cloud.sales.push_back(secondSaleRow(sale.id, sale.number, row.status, sale.at, line, sale.total(),
                secondPayment(sale.method, sale.part, sale.tendered)));
            const QString restId = sale.id + QStringLiteral("-sisa");
            ledger.rows << row;
            if (sale.restAt > asOf)
                continue;
            cloud.sales.push_back(
                secondSaleRow(restId, sale.number + QStringLiteral("-S2"), QStringLiteral("completed"), sale.restAt,
                    secondLine(QStringLiteral("split-sisa-") + sale.id,
                        QStringLiteral("Sisa Pembayaran — ") + sale.number, 1, rest),
                    rest, secondPayment(sale.restMethod, rest, 0)));
            Row restRow;
            restRow.id = restId;
            restRow.bill = sale.id;
            restRow.rest = true;
            restRow.device = kOtherDevice;
            restRow.cashier = kOtherCashier;
            restRow.orderType = row.orderType;
            restRow.createdAt = sale.restAt;
            restRow.status = QStringLiteral("completed");
            restRow.payments << Settled { methodText(sale.restMethod), secondMethodLabel(sale.restMethod), rest };
            ledger.rows << restRow;
            continue;
        }
        const bool refunded = sale.refundUnits > 0 && sale.refundAt <= asOf;
        row.status = refunded ? QStringLiteral("partial_refund") : QStringLiteral("completed");
        row.payments << Settled { methodText(sale.method), secondMethodLabel(sale.method), sale.total() };
        ledger.rows << row;
        OrderedJson uploaded = secondSaleRow(sale.id, refunded ? sale.refundNumber() : sale.number, row.status, sale.at,
            line, sale.total(), secondPayment(sale.method, sale.total(), sale.tendered));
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
                .arg(sale.refundNumber(), secondMethodLabel(sale.method)),
            sale.refundAt);
        RefundFact fact;
        fact.bill = sale.id;
        fact.full = false;
        fact.amount = amount;
        fact.at = sale.refundAt;
        fact.device = kOtherDevice;
        fact.cashier = kOtherCashier;
        if (sale.cloudNamesSale) {
            OrderedJson back = OrderedJson::object();
            back["productName"] = secondText(product.name);
            back["quantity"] = sale.refundUnits;
            back["price"] = product.price;
            back["productId"] = secondText(product.id);
            back["line"] = 0;
            given["sale_id"] = secondText(sale.id);
            given["refund_items"] = OrderedJson::array({ back });
            fact.lines.append({ 0, sale.refundUnits });
        }
        cloud.entries.push_back(std::move(given));
        if (sale.method == Method::Cash) {
            OrderedJson out = secondEntry(QStringLiteral("REFCASH-") + sale.id, QStringLiteral("out"), amount,
                QStringLiteral("Pengeluaran Kas – Refund ") + sale.refundNumber(), sale.refundAt);
            if (sale.cloudNamesSale)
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

// What this till uploaded, the last copy of each record by its sync id, in
// the order first sent.
void ownUploads(const QList<StandInCloud::Request> &requests, bool inItems, OrderedJson &into)
{
    QStringList order;
    QHash<QString, OrderedJson> last;
    for (const StandInCloud::Request &request : requests) {
        const Result<OrderedJson> body = JsonUtil::parse(request.body);
        if (!body || !body->is_object())
            continue;
        OrderedJson records = OrderedJson::array();
        if (!inItems)
            records.push_back(*body);
        else if (body->contains("items") && (*body)["items"].is_array())
            records = (*body)["items"];
        for (const OrderedJson &record : records) {
            if (!record.is_object() || !record.contains("sync_id") || !record["sync_id"].is_string())
                continue;
            if (inItems && record.value("type", std::string()) != "transaction")
                continue;
            const QString syncId = QString::fromStdString(record["sync_id"].get<std::string>());
            if (!last.contains(syncId))
                order << syncId;
            last.insert(syncId, record);
        }
    }
    for (const QString &syncId : std::as_const(order))
        into.push_back(last.value(syncId));
}

// The cloud's own ids, the same record keeping its id from pull to pull:
// this till's sales and entries by the order it first sent them, the
// second till's by its day.
QHash<QString, int> cloudIds(const OrderedJson &ownSales, const OrderedJson &ownEntries, const CloudDay &secondDay)
{
    QHash<QString, int> ids;
    const auto number = [&ids](const OrderedJson &records, int first) {
        for (const OrderedJson &record : records)
            ids.insert(QString::fromStdString(record["sync_id"].get<std::string>()), first++);
    };
    number(ownSales, 1001);
    number(ownEntries, 3001);
    number(secondDay.sales, 5001);
    number(secondDay.entries, 7001);
    return ids;
}

// The cloud's answer: every record with the cloud's own id beside its
// sync id, newest first as a cloud lists them.
QByteArray cloudAnswer(const OrderedJson &records, const QHash<QString, int> &ids, bool paged)
{
    OrderedJson list = OrderedJson::array();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        OrderedJson record = OrderedJson::object();
        record["id"] = ids.value(QString::fromStdString((*it)["sync_id"].get<std::string>()));
        for (auto field = it->begin(); field != it->end(); ++field)
            record[field.key()] = field.value();
        list.push_back(std::move(record));
    }
    OrderedJson answer = OrderedJson::object();
    answer["data"] = std::move(list);
    if (paged)
        answer["last_page"] = 1;
    return JsonUtil::dump(answer);
}

} // namespace
} // namespace RandomDay

namespace RandomDaySecondTill {

bool arrive(SaleCompletionRig &rig, const RandomDay::Day &day, const QDateTime &at, RandomDay::Ledger *ledger)
{
    using RandomDay::CloudDay;
    using RandomDay::Ledger;
    Clock::setFixed(at);
    // What this till has done so far reaches the cloud first, as the sync
    // engine's push would have sent it.
    QCoro::waitFor(rig.parts().sync.triggerPushNow());
    rig.settle();

    CloudDay cloud;
    Ledger second;
    RandomDay::secondTillDay(day, at, cloud, second);
    CloudDay wholeDay;
    Ledger unused;
    RandomDay::secondTillDay(day, QDateTime(day.date.addDays(1), QTime(0, 0), Qt::LocalTime), wholeDay, unused);
    OrderedJson ownSales = OrderedJson::array();
    RandomDay::ownUploads(rig.standIn().requests("POST", QStringLiteral("/sync/upload")), true, ownSales);
    OrderedJson ownEntries = OrderedJson::array();
    RandomDay::ownUploads(rig.standIn().requests("POST", QStringLiteral("/cash-register")), false, ownEntries);
    const QHash<QString, int> ids = RandomDay::cloudIds(ownSales, ownEntries, wholeDay);
    OrderedJson sales = ownSales;
    for (const OrderedJson &sale : cloud.sales)
        sales.push_back(sale);
    OrderedJson entries = ownEntries;
    for (const OrderedJson &entry : cloud.entries)
        entries.push_back(entry);

    using Answer = StandInCloud::Answer;
    rig.standIn().setAnswer("GET", "/transactions", Answer::json(200, RandomDay::cloudAnswer(sales, ids, true)));
    rig.standIn().setAnswer("GET", "/cash-register", Answer::json(200, RandomDay::cloudAnswer(entries, ids, false)));
    const int pulledSales = QCoro::waitFor(rig.cloud().api().syncTransactionsFromServer());
    const int pulledEntries = QCoro::waitFor(rig.cloud().api().syncCashRegisterEntriesFromServer());
    rig.settle();
    if (ledger) {
        ledger->rows << second.rows;
        ledger->refunds << second.refunds;
        ledger->entries << second.entries;
    }
    if (pulledSales < 0 || (!entries.empty() && pulledEntries <= 0)) {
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

} // namespace RandomDaySecondTill
