/*
 * Turns a refund confirmed at the till into one RefundStore::Write and hands it to the store.
 * run() gathers the stored rows of the bill through billOf(), which follows the links between part
 * payments both ways and lets billFrom() check and merge them into one sale. plan() then derives
 * numbers, stock lines, points, commissions and drawer entries from that merged sale without
 * touching the store. The list reload and the push come after a successful write, so neither sees
 * a refund that failed.
 */
#include "orders/refund_processing.h"

#include "models/transaction_json.h"
#include "orders/order_sale_mapping.h"
#include "orders/refund_computation.h"
#include "store/sales/paid_sale.h"
#include "store/sales/sale_takings.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"
#include "utils/new_id.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// A bill is paid in a few parts; the bound only guards against a loop of
// links in damaged rows.
constexpr int kRefundMostParts = 50;

// The sale whose rest `sale` pays, from the id its rest line carries.
std::optional<QString> refundEarlierPart(const Transaction &sale)
{
    // With an empty id the rest line's product id is just its prefix; what follows the prefix in a
    // stored line is the id of the earlier row.
    const QString prefix = OrderSaleMapping::remainderProductId(QString());
    for (const TransactionItem &line : sale.items) {
        if (line.productId && line.productId->startsWith(prefix))
            return line.productId->mid(prefix.size());
    }
    return std::nullopt;
}

// Stops both walks in billOf() as soon as a link leads back to a row already gathered, so no row's
// money is counted twice.
bool refundBillHas(const QList<Transaction> &rows, const QString &id)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&id](const Transaction &row) { return row.id == id; });
}

// A partial refund counts as well: a sale can be refunded once, and what was left out of a partial
// refund cannot be refunded later.
bool refundAlreadyMade(const Transaction &sale)
{
    return sale.status == TransactionStatuses::Refunded || sale.status == TransactionStatuses::PartialRefund;
}

// Units are counted per product: by id, or by name where the line has none.
QString refundProductKey(const TransactionItem &line)
{
    // The id "unknown" is treated like no id, or all such lines would be counted as one product.
    // The "id:" and "name:" prefixes keep a product id from meeting an equal product name.
    if (line.productId && !line.productId->isEmpty() && *line.productId != QLatin1String("unknown"))
        return QStringLiteral("id:") + *line.productId;
    return QStringLiteral("name:") + line.productName;
}

} // namespace

RefundProcessing::RefundProcessing(Collaborators collaborators) : m_with(std::move(collaborators))
{ }

// Starts from any row of the bill, walks back to the goods row, then forward to the last part, and
// leaves the checks to billFrom(). A store error ends the walk and is returned, so no bill is
// built from half-read rows.
Result<RefundProcessing::Bill> RefundProcessing::billOf(const Transaction &sale) const
{
    if (!m_with.store)
        return Error { QStringLiteral("penyimpanan tidak tersedia") };
    // The sale handed in seeds the list; prepending keeps rows.first() the oldest row found so
    // far, which is where the next step back starts.
    QList<Transaction> rows { sale };
    for (int step = 0; step < kRefundMostParts; ++step) {
        const std::optional<QString> earlier = refundEarlierPart(rows.first());
        if (!earlier || refundBillHas(rows, *earlier))
            break;
        const Result<std::optional<Transaction>> read = m_with.store->sale(*earlier);
        if (!read)
            return read.error();
        // An earlier row the store does not have is no error: the bill then begins with the oldest
        // row that was found.
        if (!read.value())
            break;
        rows.prepend(*read.value());
    }
    // A row does not name the part paid after it, as only the rest line points back, so going
    // forward needs a search by the store.
    for (int step = 0; step < kRefundMostParts; ++step) {
        const Result<std::optional<Transaction>> later = m_with.store->laterPartOf(rows.last().id);
        if (!later)
            return later.error();
        if (!later.value() || refundBillHas(rows, later.value()->id))
            break;
        rows.append(*later.value());
    }
    if (rows.size() > 1) {
        // The rows of a bill are read as stored: the sale handed in may be a
        // bill already put together, with the other rows' payments on it.
        for (Transaction &row : rows) {
            // The other rows came from the store during the walks above; only the one handed in
            // has to be read again.
            if (row.id != sale.id)
                continue;
            const Result<std::optional<Transaction>> stored = m_with.store->sale(sale.id);
            if (!stored)
                return stored.error();
            // When the store no longer finds it, the row as handed in stays in place.
            if (stored.value())
                row = *stored.value();
        }
    }
    return billFrom(rows);
}

// All checks run before anything is merged. A refunded row is reported with RefundStore's own
// message for that case, and an empty list is an error, so the uses of first() and last() below
// always have a row.
Result<RefundProcessing::Bill> RefundProcessing::billFrom(const QList<Transaction> &rows)
{
    if (rows.isEmpty())
        return Error { QStringLiteral("transaksi tidak ditemukan") };
    for (const Transaction &row : rows) {
        if (refundAlreadyMade(row))
            return Error { QString::fromLatin1(RefundStore::kAlreadyRefunded) };
        if (row.status == TransactionStatuses::Voided)
            return Error { QStringLiteral("transaksi sudah dibatalkan") };
    }
    // A row with a later part behind it must be Partial. The loop stops before the last row, which
    // has its own rule below.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        if (rows.at(i).status != TransactionStatuses::Partial)
            return Error { QStringLiteral("transaksi belum lunas") };
    }
    const Transaction &last = rows.last();
    if (last.status != TransactionStatuses::Completed) {
        // A part paid whose rest is still owed (or not stored here).
        if (last.status == TransactionStatuses::Partial || rows.size() > 1)
            return Error { QStringLiteral("sisa pembayaran belum lunas") };
        return Error { QStringLiteral("transaksi belum lunas") };
    }
    // bill.sale starts as a copy of the goods row. A bill paid in one go returns right here with
    // its stored payments and grand total; the sums below are for bills in parts.
    Bill bill { rows.first(), rows };
    if (rows.size() < 2)
        return bill;
    // Each part settles its own share of the bill, its rest being the next row.
    for (qsizetype i = 0; i + 1 < bill.rows.size(); ++i)
        bill.rows[i].billRest = SaleTakings::restCarried(bill.rows.at(i + 1).items, bill.rows.at(i).id);
    // What the bill's rows settled is what the customer paid: a rest rounded
    // up in cash took more than the goods row's grand total says, and a full
    // refund gives all of it back. Each payment keeps what it settled of its
    // own row, so the bill's cash is what its rows' cash payments took.
    double settled = 0;
    // The copy still holds the goods row's payments, and the loop below adds them again from
    // bill.rows; without clearing they would count twice.
    bill.sale.payments.clear();
    // Runs over bill.rows and not over the parameter, because only those copies carry the billRest
    // set above.
    for (const Transaction &row : std::as_const(bill.rows)) {
        settled += SaleTakings::settled(row);
        PaidSale::eachShare(
            row.payments, SaleTakings::settleBase(row), PaidSale::tenderOf, [&](qsizetype i, double share) {
                Payment paid = row.payments.at(i);
                // The copied payment now states its share of what its row settled, which is what
                // the cash share in plan() is later worked out from.
                paid.appliedAmount = share;
                bill.sale.payments.append(paid);
            });
    }
    // Example: rows that settled 50,000 and 60,000 make a bill of 110,000, whatever the goods
    // row's own grand total says.
    bill.sale.grandTotal = settled;
    // Starts at 1 because the copy of the goods row already brought its own points.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        bill.sale.pointsEarned += rows.at(i).pointsEarned;
        bill.sale.pointsRedeemed += rows.at(i).pointsRedeemed;
    }
    return bill;
}

// The request is taken by value: it lives in the coroutine across the awaits, and its empty device
// id and cashier name are filled in here.
QCoro::Task<Result<RefundProcessing::Done>> RefundProcessing::run(
    Request request, std::function<QCoro::Task<void>()> reload)
{
    if (!m_with.store)
        co_return Error { QStringLiteral("penyimpanan tidak tersedia") };
    // Gathered before the first await, so a bill that cannot be refunded ends here with nothing
    // written.
    const Result<Bill> bill = billOf(request.sale);
    if (!bill) {
        QIV_WARN("Refund") << "Error: " + bill.errorMessage();
        co_return bill.error();
    }
    // Not a conditional expression: GCC 12 destroys a co_await's result
    // inside ?: twice, which frees the till's shared device id.
    QString thisDevice;
    if (m_with.deviceId)
        thisDevice = co_await m_with.deviceId();
    // A device id given by the caller is kept for the drawer entries, while thisDevice still goes
    // to plan() separately to decide about the stock.
    if (request.deviceId.isEmpty())
        request.deviceId = thisDevice;
    if (request.cashierName.isEmpty() && m_with.cashierName)
        request.cashierName = m_with.cashierName();
    // One clock reading and one new id serve the whole refund, so its two drawer entries share the
    // same time and the same id after their prefixes.
    const RefundStore::Write write = plan(request, *bill, Clock::now(), newId(), thisDevice);
    if (const Result<void> written = m_with.store->write(write); !written) {
        QIV_WARN("Refund") << "Error: " + written.errorMessage();
        co_return written.error();
    }
    // What the drawer gave is what its entry holds; the other methods the rest.
    const double fromDrawer = write.cashOutEntry ? write.cashOutEntry->amount : 0.0;
    // The bill always has at least the row handed in, so first() is valid. The split is read from
    // the entry written and not computed anew: 13,200 refunded with an "out" entry of 5,714
    // reports 7,486 for the other methods.
    Done done { write.rows.first().orderNumber, request.total,
        { fromDrawer, std::max(0.0, request.total - fromDrawer), RefundComputation::otherMethodsLabel(bill->sale) } };
    if (reload) {
        // The refund is stored by now. A reload that throws is only logged, because returning an
        // error would tell the cashier that a completed refund had failed.
        try {
            co_await reload();
        } catch (const std::exception &error) {
            QIV_WARN("Refund") << QStringLiteral("Reload after the refund failed: ") + QString::fromUtf8(error.what());
        }
    }
    if (m_with.requestPush)
        m_with.requestPush();
    co_return done;
}

// Works only from its arguments; time, id and device are passed in, so the same input gives the
// same write.
RefundStore::Write RefundProcessing::plan(
    const Request &request, const Bill &bill, const QDateTime &now, const QString &entryId, const QString &thisDevice)
{
    const Transaction &sale = bill.sale;
    const bool full = isFull(sale, request.lines);
    const QString stamp = IsoTime::toLocalIso(now);

    RefundStore::Write write;
    // Each row goes along with the status it was read with, beside its new number.
    for (const Transaction &row : bill.rows)
        write.rows.append({ row.id, row.status, refundNumber(row.orderNumber) });
    // billFrom() never gives a bill without rows; the fallback serves a direct caller that passes
    // none.
    const QString number = write.rows.isEmpty() ? refundNumber(sale.orderNumber) : write.rows.first().orderNumber;
    write.status = full ? QStringLiteral("refunded") : QStringLiteral("partial_refund");
    write.voidReason = QStringLiteral("REFUND: ") + request.reason;
    write.approvedBy = request.approver;

    // Units are summed per product and not per line, as one product can stand on several lines.
    QHash<QString, double> sold;
    for (const TransactionItem &item : sale.items) {
        if (item.quantity > 0)
            sold[refundProductKey(item)] += item.quantity;
    }
    QHash<QString, double> refunded;
    for (const TransactionItem &item : request.lines)
        refunded[refundProductKey(item)] += item.quantity;
    const bool stockHere = stockTakenHere(sale, thisDevice);
    for (const TransactionItem &item : request.lines) {
        RefundStore::Line line;
        line.productId = item.productId;
        line.productName = item.productName;
        line.quantity = item.quantity;
        line.restoreStock = stockHere;
        const QString key = refundProductKey(item);
        const double units = sold.value(key);
        // The part of the product's sold units the customer keeps. Example: 5 units sold over two
        // lines and 2 refunded give (5 - 2) / 5 = 0.6 on each refunded line of that product. A
        // product without sold units gives 0 and avoids a division by zero.
        line.keptShare = units > 0 ? std::max(0.0, (units - refunded.value(key)) / units) : 0.0;
        for (const QVariantMap &extra : item.extras.value_or(QList<QVariantMap>())) {
            const QString id = extra.value(QStringLiteral("id")).toString();
            if (!id.isEmpty())
                line.extraIds.append(id);
        }
        write.lines.append(line);
    }

    if (sale.customerId) {
        // Points and spending go back by money, not by units. Example: 13,200 of 46,200 is a ratio
        // of about 0.286, so 46 earned points give 13 back.
        const double ratio = pointRatio(request.total, sale.grandTotal);
        const int earnedBack = pointsBack(sale.pointsEarned, ratio);
        const int redeemedBack = pointsBack(sale.pointsRedeemed, ratio);
        // A row credited the customer's spending (and the first one the
        // visit) only when the bill earned points; a later part is credited
        // once its first was.
        const bool firstCredited = !bill.rows.isEmpty() && bill.rows.first().pointsEarned > 0;
        double credited = 0;
        for (const Transaction &row : bill.rows) {
            if (row.pointsEarned <= 0 && !firstCredited)
                continue;
            // The same rows that were credited when paid are summed here, each with what its
            // payments settled; a negative grand total counts as 0.
            credited += PaidSale::settledTotal(row.payments, std::max(row.grandTotal, 0.0));
        }
        const double spentBack = credited * ratio;
        // A partial refund leaves the visit counted, since the customer still bought something.
        const bool visitBack = full && firstCredited;
        // With nothing to take back the customer id stays unset in the write.
        if (earnedBack >= 1 || redeemedBack >= 1 || spentBack > 0 || visitBack) {
            write.pointsCustomerId = sale.customerId;
            write.earnedBack = earnedBack;
            write.redeemedBack = redeemedBack;
            write.spentBack = spentBack;
            write.visitBack = visitBack;
        }
    }

    // SaleCompletion stores commissions under the sale's number at payment, which has no refund
    // prefix, so a leading "R-" is taken off to match.
    write.commissionOrderNumber = baseNumber(sale.orderNumber);
    // Only a full refund lists the rows whose whole-sale commissions are affected; after a partial
    // one the list stays empty.
    if (full) {
        for (const Transaction &row : bill.rows)
            write.saleCommissionOrderNumbers.append(baseNumber(row.orderNumber));
    }

    const QString entryCashier = request.cashierName.isEmpty() ? request.approver : request.cashierName;
    write.refundEntry = { QStringLiteral("REF-") + entryId, QStringLiteral("refund"), request.total,
        entryNotes(full, number, request.reason, request.approver, sale.payments), entryCashier, stamp,
        request.deviceId, sale.id, refundItemsText(request.lines, soldLinePositions(sale.items, request.lines)) };
    if (paidInCash(sale.payments)) {
        const double share = cashShare(sale.payments, sale.grandTotal, request.total);
        // A cash payment whose share comes to 0 makes no "out" entry, and run() then reports 0
        // from the drawer.
        if (share > 0) {
            write.cashOutEntry = CashEntryStore::NewEntry { QStringLiteral("REFCASH-") + entryId, QStringLiteral("out"),
                share, QStringLiteral("Pengeluaran Kas – Refund ") + number, entryCashier, stamp, request.deviceId,
                sale.id, QString() };
        }
    }
    return write;
}

// Anything unknown counts as made here: a sale without a device id, with an empty one, or a till
// that has no id itself.
bool RefundProcessing::stockTakenHere(const Transaction &sale, const QString &thisDevice)
{
    return !sale.deviceId || sale.deviceId->isEmpty() || thisDevice.isEmpty() || *sale.deviceId == thisDevice;
}

// Compares plain unit sums over all products. Lines of 2 and 1 sold with 3 units refunded are
// full; with 2 refunded the refund is partial, whatever the amount.
bool RefundProcessing::isFull(const Transaction &sale, const QList<TransactionItem> &lines)
{
    double refunded = 0;
    for (const TransactionItem &line : lines)
        refunded += line.quantity;
    double sold = 0;
    for (const TransactionItem &item : sale.items)
        sold += item.quantity;
    return refunded == sold;
}

QString RefundProcessing::refundNumber(const QString &orderNumber)
{
    return orderNumber.startsWith(QLatin1String("R-")) ? orderNumber : QStringLiteral("R-") + orderNumber;
}

QString RefundProcessing::baseNumber(const QString &orderNumber)
{
    return orderNumber.startsWith(QLatin1String("R-")) ? orderNumber.mid(2) : orderNumber;
}

// A sale of 0 would divide by zero; 1 gives all its points back instead. The clamp keeps a refund
// above the grand total from taking back more than was credited.
double RefundProcessing::pointRatio(double refundTotal, double grandTotal)
{
    if (grandTotal <= 0)
        return 1;
    return std::clamp(refundTotal / grandTotal, 0.0, 1.0);
}

// Example: 5 points at a ratio of 0.5 are 2.5 and give 3.
int RefundProcessing::pointsBack(int points, double ratio)
{
    return int(std::round(points * ratio));
}

bool RefundProcessing::paidInCash(const QList<Payment> &payments)
{
    return std::any_of(payments.cbegin(), payments.cend(),
        [](const Payment &payment) { return payment.method == QLatin1String("cash"); });
}

double RefundProcessing::cashShare(const QList<Payment> &payments, double grandTotal, double refundTotal)
{
    return PaidSale::refundCashShare(refundTotal, PaidSale::cashSettled(payments, grandTotal), grandTotal);
}

QString RefundProcessing::entryNotes(bool full, const QString &refundNumber, const QString &reason,
    const QString &approver, const QList<Payment> &payments)
{
    // One label per payment in payment order, repeats included, so a bill paid in two parts by one
    // method names it twice.
    QStringList labels;
    for (const Payment &payment : payments)
        labels.append(payment.methodLabel);
    const QString paid = labels.isEmpty() ? QStringLiteral("Tidak diketahui") : labels.join(QStringLiteral(", "));
    return QStringLiteral("REFUND") + (full ? QString() : QStringLiteral(" PARSIAL")) + QStringLiteral(": ")
        + refundNumber + QStringLiteral(" | Alasan: ") + reason + QStringLiteral(" | Disetujui: ") + approver
        + QStringLiteral(" | Bayar: ") + paid;
}

// Example for the two passes: sold A, B, A with A and A refunded gives 0 and 2, since the search
// goes on behind the last match. Sold A, B with B before A gives 1, then finds nothing behind it
// and takes 0 from the start.
QList<int> RefundProcessing::soldLinePositions(const QList<TransactionItem> &sold, const QList<TransactionItem> &lines)
{
    // The quantity is left out of the comparison, because a refunded line may carry fewer units
    // than were sold.
    const auto sameLine = [](const TransactionItem &a, const TransactionItem &b) {
        return a.productId == b.productId && a.productName == b.productName && a.price == b.price && a.notes == b.notes
            && a.extras == b.extras;
    };
    QList<int> positions;
    QList<bool> taken(sold.size(), false);
    qsizetype next = 0;
    for (const TransactionItem &line : lines) {
        int found = -1;
        // The lines come in the sale's order: look on from the last one
        // found, then at any line not yet taken.
        for (qsizetype pass = 0; pass < 2 && found < 0; ++pass) {
            for (qsizetype i = pass == 0 ? next : 0; i < sold.size(); ++i) {
                if (!taken.at(i) && sold.at(i).quantity > 0 && sameLine(sold.at(i), line)) {
                    found = int(i);
                    break;
                }
            }
        }
        if (found >= 0) {
            taken[found] = true;
            next = found + 1;
        }
        // A line without a match still adds its -1: the result must stay parallel to the refunded
        // lines, as refundItemsText() pairs the two by index.
        positions.append(found);
    }
    return positions;
}

QString RefundProcessing::refundItemsText(const QList<TransactionItem> &lines, const QList<int> &positions)
{
    OrderedJson items = OrderedJson::array();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TransactionItem &line = lines.at(i);
        OrderedJson item = OrderedJson::object();
        item["productName"] = line.productName.toStdString();
        item["quantity"] = line.quantity;
        item["price"] = line.price;
        if (line.productId)
            item["productId"] = line.productId->toStdString();
        if (line.extras && !line.extras->isEmpty()) {
            // The options as the sale's own lines store them.
            const Result<OrderedJson> stored = JsonUtil::parse(TransactionJson::encodeItems({ line }));
            if (stored && stored->is_array() && !stored->empty() && stored->front().contains("extras"))
                item["extras"] = stored->front()["extras"];
        }
        // With no positions given, or -1 for this line, the "line" key is left out instead of
        // naming a wrong sold line.
        if (i < positions.size() && positions.at(i) >= 0)
            item["line"] = positions.at(i);
        items.push_back(std::move(item));
    }
    return QString::fromStdString(items.dump());
}

QString RefundProcessing::successText(const Done &done)
{
    // A refund given back two ways says how much of it comes out of the
    // drawer, so the cashier does not pay the whole amount in cash.
    const bool twoWays = done.paidBack.cash > 0 && done.paidBack.other > 0;
    return QStringLiteral("✅ Refund ") + done.refundNumber + QStringLiteral(" berhasil (")
        + CurrencyFormatter::format(done.total)
        + (twoWays ? QStringLiteral(": ") + RefundComputation::paidBackText(done.paidBack) : QString())
        + QLatin1Char(')');
}

QString RefundProcessing::failureText(const QString &error)
{
    return QStringLiteral("❌ Gagal memproses refund: ") + error;
}
