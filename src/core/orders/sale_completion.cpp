/*
 * Completes a payment by turning an order and its PaymentModel into a stored sale with everything
 * that depends on it. complete() settles the order number, the method's charges, the amounts and
 * the points first, then builds the sale and passes it to storePayment(), which writes sale,
 * commissions, customer credit, stock and any rest order in one transaction. The cloud and sync
 * services are told after that commit. A part payment creates a second order whose single line
 * carries the first order's id in its product id; paying that order runs through the same steps,
 * and the id tells them that it is a later part.
 */
#include "orders/sale_completion.h"

#include "cloud/api_sync_service.h"
#include "config/device_id_service.h"
#include "orders/order_provider.h"
#include "orders/order_sale_mapping.h"
#include "orders/promotion_evaluator.h"
#include "store/database/local_database.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/sale_customer_store.h"
#include "store/sales/stock_helper.h"
#include "store/sales/stock_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sales/unpaid_sale_store.h"
#include "store/sql/database.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/new_id.h"

#include <algorithm>
#include <exception>

namespace {

// The kinds that may have a sub-method with charges of its own; chargesFor() looks up a
// configuration only for these.
bool isNonCashKind(const QString &method)
{
    return method == PaymentModel::kTransfer || method == PaymentModel::kQris || method == PaymentModel::kEdc
        || method == PaymentModel::kEwallet;
}

} // namespace

// Builds the key stored as the payment's method: the kind, an underscore and the sub-method's id,
// or a fixed word per kind when none was picked, such as "bank" for a transfer. No method gives
// "cash", and any other method is its own key.
QString SaleCompletion::methodKey(const std::optional<QString> &method, const std::optional<QString> &subMethodId)
{
    if (!method)
        return QStringLiteral("cash");
    const auto joined = [&subMethodId](const QString &kind, const QString &fallback) {
        return kind + QLatin1Char('_') + subMethodId.value_or(fallback);
    };
    if (*method == PaymentModel::kTransfer)
        return joined(*method, QStringLiteral("bank"));
    if (*method == PaymentModel::kQris)
        return joined(*method, QStringLiteral("qris"));
    if (*method == PaymentModel::kEdc)
        return joined(*method, QStringLiteral("kartu"));
    if (*method == PaymentModel::kEwallet)
        return joined(*method, QStringLiteral("wallet"));
    return *method;
}

// Separates what is charged now from what the bill is worth. Example of a part: bill 100,000,
// 40,000 due now, fee 0.7 %, step 100. The fee is 280 and 40,280 is charged as 40,300, of which
// 40,020 pays the bill off and 59,980 remains. The sale's grand total is 100,280 rounded up to
// 100,300, with 20 as rounding.
SaleCompletion::Amounts SaleCompletion::amountsFor(const PaymentModel &payment, double mdrPercent, double feePercent)
{
    Amounts amounts;
    const qint64 step = payment.effectiveRoundingStep();
    amounts.dueNow = payment.amountDueNow();
    // mdrAmount is only recorded on the sale; mdrFee is the one the customer pays, so it alone
    // enters the charge.
    amounts.mdrAmount = amounts.dueNow * mdrPercent / 100.0;
    amounts.mdrFee = amounts.dueNow * feePercent / 100.0;
    // The fee is added before rounding, so that the amount asked for, and not just the bill, lands
    // on the step.
    amounts.charged = PaymentModel::roundUpToStep(amounts.dueNow + amounts.mdrFee, step);
    const Order &order = payment.order();
    const double unroundedBill
        = std::max(0.0, order.grandTotal() - payment.pointDiscountAmount() - payment.complimentDeduction());
    // A receipt prints these as rows of their own; a redemption worth more
    // than the bill only took what there was, so the rows add up to the charge.
    const double orderTotal = std::max(0.0, order.grandTotal());
    // Points are counted first and the compliment gets what is left. Example: an order of 50,000
    // with 40,000 in points and a compliment of 20,000 shows 40,000 and 10,000.
    amounts.pointDiscount = std::min(payment.pointDiscountAmount(), orderTotal);
    amounts.compliment = std::min(payment.complimentDeduction(), orderTotal - amounts.pointDiscount);
    if (!payment.splitPayNowAmount()) {
        amounts.grandTotal = amounts.charged;
        // Whatever the charge holds beyond bill and fee is rounding: a bill of 46,150 without a
        // fee, charged as 46,200, has 50.
        amounts.rounding = amounts.charged - (unroundedBill + amounts.mdrFee);
        return amounts;
    }
    // The rest of the bill is what the part did not settle of the rounded
    // bill: its fee pays nothing off, and the rounding of the part pays off
    // as much as it adds. Part and rest then add up to the whole bill, and
    // the only rounding is the bill's own.
    const double bill = payment.effectiveGrandTotal();
    amounts.grandTotal = PaymentModel::roundUpToStep(bill + amounts.mdrFee, step);
    amounts.rounding = amounts.grandTotal - (unroundedBill + amounts.mdrFee);
    // The fee is taken out of the charge first, as it pays for the method and not for the goods. A
    // part that settles the whole bill or more leaves 0.
    amounts.remainder = std::max(0.0, bill - (amounts.charged - amounts.mdrFee));
    return amounts;
}

// Gives one record per order line with a commission and at most one for the whole sale. The line
// amounts are taken over as they stand on the order, while the one for the sale is worked out here
// from the grand total.
QList<CommissionRecordStore::Record> SaleCompletion::commissionRecordsOf(
    const Order &order, const PaymentModel &payment, double grandTotal)
{
    const QString percentage = QStringLiteral("percentage");
    QList<CommissionRecordStore::Record> records;
    for (const OrderItem &line : order.items) {
        // A record needs both the employee and the group; a line with only one of them gets none.
        if (!line.commissionUserId || !line.commissionGroupId)
            continue;
        CommissionRecordStore::Record record;
        record.groupId = *line.commissionGroupId;
        record.userId = *line.commissionUserId;
        record.productId = line.product.id;
        record.productName = line.product.name;
        record.employeeName = line.commissionUserName.value_or(QString());
        record.baseAmount = line.product.price * line.quantity;
        record.valueType = line.commissionValueType.value_or(percentage);
        record.value = line.commissionValue.value_or(0);
        record.amount = line.commissionAmount.value_or(0);
        records.append(record);
    }
    // This record has no product set, as it belongs to the sale and not to a line.
    if (payment.txCommissionUserId() && payment.txCommissionGroupId()) {
        CommissionRecordStore::Record record;
        record.groupId = *payment.txCommissionGroupId();
        record.userId = *payment.txCommissionUserId();
        record.employeeName = payment.txCommissionUserName().value_or(QString());
        record.baseAmount = grandTotal;
        record.valueType = payment.txCommissionValueType().value_or(percentage);
        record.value = payment.txCommissionValue().value_or(0);
        // Example: a percentage value of 2 on a grand total of 110,000 gives 2,200; with another
        // value type the value itself is the amount.
        record.amount = record.valueType == percentage ? record.baseAmount * record.value / 100.0 : record.value;
        records.append(record);
    }
    return records;
}

// The approver is added for the stored sale only; the order holding a rest gets the plain cashier
// name from complete().
QString SaleCompletion::cashierNameFor(
    const std::optional<QString> &signedInName, const std::optional<QString> &approver)
{
    QString name = signedInName.value_or(QStringLiteral("Kasir"));
    if (approver)
        name += QStringLiteral(" (ACC: ") + *approver + QLatin1Char(')');
    return name;
}

SaleCompletion::SaleCompletion(Collaborators with) : m_with(std::move(with))
{ }

// Runs the payment in a fixed order: everything that may wait or fail without harm comes first,
// then the one transaction, then the announcements. Exceptions are turned into the outcome's
// error, so a caller reads the result from the outcome.
QCoro::Task<SaleCompletion::Outcome> SaleCompletion::complete(Request request)
{
    Outcome outcome;
    // Refers into the request, which the coroutine holds by value, so it stays valid across the
    // awaits.
    const PaymentModel &payment = request.payment;
    const Order order = payment.order();
    try {
        const QString cashierName = cashierNameFor(request.signedInName, request.approver);
        const std::optional<QString> &method = payment.selectedMethod();
        const bool cash = method == PaymentModel::kCash;
        const double tendered = payment.paidAmount();
        const QString key = methodKey(method, payment.selectedSubMethodId());
        const QString deviceId = co_await m_with.deviceIds->getDeviceId();
        const QString orderNumber = orderNumberFor(order);
        const MethodCharges charges = co_await chargesFor(payment, key);
        const Amounts amounts = amountsFor(payment, charges.mdrPercent, charges.feePercent);
        // Cash keeps the amount handed over, so the change can be worked out from it; the other
        // methods keep what is due without the fee.
        const double paymentAmount = cash ? tendered : amounts.dueNow;

        // A part payment earns and counts only what is paid now; the order
        // holding the rest credits its own part when it is paid, but the
        // flat points and the visit belong to the bill and came with its
        // first part.
        const double creditedAmount = payment.splitPayNowAmount() ? amounts.charged : amounts.grandTotal;
        const int pointsEarned = co_await pointsEarnedFor(order, creditedAmount);

        const bool part = payment.splitPayNowAmount().has_value();
        const Payment paid = paymentOf(payment, key, paymentAmount, amounts.charged, cash);
        Transaction sale
            = saleOf(request, orderNumber, cashierName, deviceId, paid, amounts, pointsEarned, charges.methodType);
        // Must come before storePayment(), since the shares are written on the lines of the sale
        // being stored.
        keepPromoShares(order, sale.items);
        outcome.completion = completionOf(order.id, orderNumber, paid, amounts, pointsEarned);

        // The order holding the rest of a part payment gets its number before
        // anything is written: the part paid and the rest are then stored
        // together or not at all, and no rest is owed that no order carries.
        std::optional<Order> rest;
        const QString restCashier = request.signedInName.value_or(QStringLiteral("Kasir"));
        if (part) {
            outcome.completion.splitRemaining = amounts.remainder;
            // A part that already covers the whole bill leaves nothing owed, so no second order
            // and no number is needed.
            if (outcome.completion.splitRemaining > 0) {
                rest = co_await restOrderFor(order, orderNumber, restCashier, outcome.completion.splitRemaining);
                if (!rest) {
                    // Nothing has been written at this point, so the payment can simply be tried
                    // again.
                    outcome.error = QStringLiteral("Nomor order sisa pembayaran tidak tersedia");
                    QIV_DEBUG("Payment") << "Error saving transaction: " + outcome.error;
                    co_return outcome;
                }
            }
        }

        // rest is passed by reference and may come back empty: storePayment() clears it when an
        // earlier run already stored the remainder, and settleSplit() then publishes nothing.
        const Result<void> written = storePayment(order, payment, sale, creditedAmount, rest, deviceId);
        if (!written) {
            outcome.error = written.errorMessage();
            QIV_DEBUG("Payment") << "Error saving transaction: " + outcome.error;
            co_return outcome;
        }
        if (pointsEarned > 0 && order.customerId)
            QIV_DEBUG("Payment")
                << QStringLiteral("+%1 poin diperoleh pelanggan %2").arg(pointsEarned).arg(*order.customerId);
        announceStored(order, orderNumber, part);
        // Set before settleSplit(), so an exception from there leaves an error beside stored =
        // true: the sale is committed all the same.
        outcome.stored = true;
        outcome.sale = sale;

        if (part)
            co_await settleSplit(order, rest, restCashier, deviceId);
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
        QIV_DEBUG("Payment") << "Error saving transaction: " + outcome.error;
    }
    co_return outcome;
}

// A missing database, a failed read or a rule that is not found leaves the lines without shares
// but never stops the payment; the discount itself is already part of the order.
void SaleCompletion::keepPromoShares(const Order &order, QList<TransactionItem> &lines) const
{
    // A product promotion sits on the order as a nominal amount; which lines
    // it came from is known only from its rule, so it is written on them now.
    if (!order.promoId || order.discountPercent > 0 || !(order.discountAmount > 0))
        return;
    sql::Database *db = m_with.database->database();
    if (!db)
        return;
    const Result<QList<PromoRule>> rules = PromotionEvaluator::readActive(*db);
    if (!rules) {
        QIV_WARN("Payment") << "Promo lines not kept: " + rules.errorMessage();
        return;
    }
    for (const PromoRule &rule : rules.value()) {
        if (rule.id != *order.promoId)
            continue;
        const QList<double> shares = PromotionEvaluator::lineShares(rule, order, order.discountAmount);
        // Shares and lines are matched by position, so the sale's lines must follow the order in
        // which lineShares() returns its values. The shorter list ends the loop.
        for (qsizetype line = 0; line < lines.size() && line < shares.size(); ++line) {
            if (shares.at(line) > 0)
                lines[line].promoDiscountShare = shares.at(line);
        }
        return;
    }
}

// Tries three sources in turn: the number on the order being paid, the one on the open order, and
// last a number assigned on the spot.
QString SaleCompletion::orderNumberFor(const Order &order) const
{
    QString orderNumber = order.orderNumber;
    if (orderNumber.isEmpty()) {
        const std::optional<Order> &open = m_with.orders->currentOrder();
        // The open order may have received its number after the payment took its copy. The id
        // check keeps another order's number off this sale.
        if (open && open->id == order.id && !open->orderNumber.isEmpty())
            orderNumber = open->orderNumber;
    }
    // A quick sale can be paid before the cloud's number arrives.
    if (orderNumber.isEmpty())
        orderNumber = m_with.orders->numberOrderNow(order.id);
    return orderNumber;
}

// Cash, or a method without a chosen sub-method, needs no lookup and keeps the percentages
// MethodCharges starts with. The key is taken by value because the coroutine still uses it as the
// type.
QCoro::Task<SaleCompletion::MethodCharges> SaleCompletion::chargesFor(const PaymentModel &payment, QString key) const
{
    const std::optional<QString> &method = payment.selectedMethod();
    MethodCharges charges;
    charges.methodType = method == PaymentModel::kCash ? QStringLiteral("cash") : key;
    if (method && isNonCashKind(*method) && payment.selectedSubMethodId()) {
        const QString subMethodId = *payment.selectedSubMethodId();
        const QVariantMap config = co_await m_with.orders->getPaymentMethodConfig(subMethodId);
        // The configured type replaces the key set above as the sale's method type.
        charges.methodType = config.value(QStringLiteral("type")).toString();
        charges.mdrPercent = config.value(QStringLiteral("mdrPercentage")).toDouble();
        charges.feePercent = config.value(QStringLiteral("mdrFeePercentage")).toDouble();
        // The built-in QRIS entry of an outlet without stored methods has
        // no row, so the lookup falls back to "cash"; it is not cash.
        if (*method == PaymentModel::kQris && *payment.selectedSubMethodId() == PaymentModel::kQris
            && charges.methodType == QLatin1String("cash"))
            charges.methodType = QString(PaymentModel::kQris);
    }
    co_return charges;
}

// Points are a side matter to the payment: an exception from the lookup is logged and gives 0, and
// the sale goes on. Without a customer nothing is asked at all.
QCoro::Task<int> SaleCompletion::pointsEarnedFor(const Order &order, double creditedAmount) const
{
    // An order whose line carries the id of an earlier part is a later part; the lookup is told so
    // through the scope, since flat points belong to the first.
    const bool laterPart = OrderSaleMapping::splitRemainderOf(order).has_value();
    int pointsEarned = 0;
    if (order.customerId && m_with.earnPoints) {
        QList<PaymentLookups::EarnLine> lines;
        for (const OrderItem &line : order.items)
            lines.append({ line.product.id, line.quantity });
        try {
            pointsEarned = co_await m_with.earnPoints(lines, creditedAmount,
                laterPart ? PaymentLookups::EarnScope::LaterPart : PaymentLookups::EarnScope::WholeBill);
        } catch (const std::exception &error) {
            QIV_DEBUG("Payment") << "earn points error:" << error.what();
            pointsEarned = 0;
        }
    }
    co_return pointsEarned;
}

// Keeps three amounts apart. Example: 50,000 in cash for a charge of 46,200 is stored as an amount
// of 50,000, 46,200 applied and 3,800 change; other methods always have a change of 0.
Payment SaleCompletion::paymentOf(
    const PaymentModel &payment, const QString &key, double paymentAmount, double charged, bool cash)
{
    Payment paid(key, paymentAmount, std::nullopt, payment.resolveMethodLabel(key));
    paid.appliedAmount = charged;
    paid.changeAmount = cash ? paymentAmount - charged : 0.0;
    return paid;
}

// Builds the record in memory only; storePayment() writes it.
Transaction SaleCompletion::saleOf(const Request &request, const QString &orderNumber, const QString &cashierName,
    const QString &deviceId, const Payment &paid, const Amounts &amounts, int pointsEarned, const QString &methodType)
{
    const PaymentModel &payment = request.payment;
    const Order &order = payment.order();
    const bool part = payment.splitPayNowAmount().has_value();
    // The sale is stored under the order's own id. That is why the id in a rest line finds the
    // first part among the stored sales, and why a repeated attempt works on the same id.
    Transaction sale(order.id, order.id, orderNumber, order.orderType, cashierName, OrderSaleMapping::paidLines(order),
        order.subtotal(), order.taxEnabled ? order.taxAmount() : 0, amounts.grandTotal, { paid });
    sale.tableName = order.tableName;
    sale.tableId = order.tableId;
    sale.customerId = order.customerId;
    sale.customerName = order.customerName;
    sale.deviceId = deviceId;
    // One figure holds order discount, compliment and redeemed points. The points are also kept on
    // their own below, so a reader must not add them to the discount again.
    sale.discount = order.orderDiscount() + payment.complimentDeduction() + payment.pointDiscountAmount();
    sale.serviceCharge = order.serviceChargeEnabled ? order.serviceChargeAmount() : 0;
    // Partial marks a bill whose rest is carried by another order. RefundProcessing::billFrom()
    // expects it on every row of a bill but the last.
    sale.status = part ? QString(TransactionStatuses::Partial) : QString(TransactionStatuses::Completed);
    sale.createdAt = Clock::now();
    sale.pointsRedeemed = payment.pointsToRedeem();
    sale.pointsEarned = pointsEarned;
    sale.pointDiscountAmount = payment.pointDiscountAmount();
    sale.mdrAmount = amounts.mdrAmount;
    sale.mdrFeeAmount = amounts.mdrFee;
    sale.roundingAmount = amounts.rounding;
    sale.paymentMethodType = methodType;
    sale.promoId = order.promoId;
    sale.promoName = order.promoName;
    if (order.promoId)
        sale.promoType = order.discountPercent > 0 ? QStringLiteral("percent") : QStringLiteral("fixed");
    if (order.discountPercent > 0)
        sale.discountPercent = order.discountPercent;
    // A shift is identified by its start as local ISO text, so the same start must always be
    // formatted the same way.
    if (request.shiftStart)
        sale.shiftId = IsoTime::toLocalIso(*request.shiftStart);
    sale.paidAt = Clock::now();
    return sale;
}

PaymentModel::Completion SaleCompletion::completionOf(
    const QString &orderId, const QString &orderNumber, const Payment &paid, const Amounts &amounts, int pointsEarned)
{
    PaymentModel::Completion done;
    done.finalTotal = amounts.charged;
    done.roundingAmount = amounts.rounding;
    done.pointDiscount = amounts.pointDiscount;
    done.complimentDeduction = amounts.compliment;
    done.mdrFee = amounts.mdrFee;
    // Relies on paymentOf() having set the change, which it does for every method; a Payment from
    // elsewhere without it must not be passed in.
    done.finalChange = *paid.changeAmount;
    done.pointsEarned = pointsEarned;
    done.finalTransactionId = orderId;
    done.finalOrderNumber = orderNumber;
    return done;
}

// Only prepares the order: storePayment() saves it and settleSplit() publishes it. An empty number
// gives no order, which makes complete() stop before writing.
QCoro::Task<std::optional<Order>> SaleCompletion::restOrderFor(
    const Order &order, QString orderNumber, QString restCashier, double remaining) const
{
    const QString restNumber = co_await m_with.orders->generateOrderNumber();
    if (restNumber.isEmpty())
        co_return std::nullopt;
    co_return m_with.orders->splitOrderOf(restNumber, restCashier, order.customerId, order.customerName,
        { remainderLine(order.id, orderNumber, remaining) }, order.orderType, order.tableId, order.tableName);
}

// An order without a table, or one that has a parent itself, completes no sub-orders.
void SaleCompletion::announceStored(const Order &order, const QString &orderNumber, bool part) const
{
    // From here on everything reads what was committed and nothing can
    // undo the payment. A part payment leaves the table's joined
    // sub-orders held here, so the cloud must not complete them.
    if (!part && order.tableId && !order.parentOrderId)
        m_with.cloud->completeSubOrders(*order.tableId, order.id);
    m_with.sync->notifyLocalChange();
    m_with.sync->pushTransactionNow(order.id);
    m_with.cloud->uploadPendingCommissionRecords();
    QIV_DEBUG("Payment") << "Transaction saved to SQLite: " + orderNumber;
    m_with.sync->triggerPushNow();
}

// Publishes the rest first and then releases the split lock on the paid order. When no rest is
// left, or an earlier run had stored it, only the lock is released.
QCoro::Task<void> SaleCompletion::settleSplit(
    const Order &order, std::optional<Order> rest, QString restCashier, QString deviceId) const
{
    if (rest)
        co_await m_with.orders->publishSplitOrder(*rest, restCashier, deviceId);
    co_await m_with.orders->setOrderSplitLock(order.id, false);
}

// The one line of a rest order: a single unit priced at everything still owed. Its product id is
// the link by which later payments, refunds and the check for a repeated attempt find the first
// part, so it must be built with the order's id and not its number.
OrderItem SaleCompletion::remainderLine(const QString &orderId, const QString &orderNumber, double amount)
{
    Product product;
    product.id = OrderSaleMapping::remainderProductId(orderId);
    product.name = QStringLiteral("Sisa Pembayaran — ") + orderNumber;
    product.price = amount;
    return OrderItem(newId(), product, 1, QStringLiteral("[Sisa dari split nominal ") + orderNumber + QLatin1Char(']'));
}

// Each step returns its error out of the transaction, so a failure at any point, even in the last
// step, leaves no sale without its stock or rest order. The order of the steps matters where the
// sale's points decide on the customer's credit.
Result<void> SaleCompletion::storePayment(const Order &order, const PaymentModel &payment, const Transaction &sale,
    double creditedAmount, std::optional<Order> &rest, const QString &deviceId) const
{
    return m_with.database->inTransaction([&](sql::Database &db) -> Result<void> {
        if (const Result<void> stored = m_with.sales->upsert(sale); !stored)
            return stored;

        const Result<int> commissions
            = CommissionRecordStore(*m_with.database)
                  .writeForSale(order.id, sale.orderNumber, commissionRecordsOf(order, payment, sale.grandTotal));
        if (!commissions)
            return commissions.error();

        // Without a customer there is nobody to redeem from or credit, and the whole block is
        // skipped.
        if (order.customerId) {
            SaleCustomerStore customers(*m_with.database);
            if (payment.pointsToRedeem() > 0) {
                if (const Result<void> redeemed = customers.redeemPoints(*order.customerId, payment.pointsToRedeem());
                    !redeemed)
                    return redeemed;
            }
            // The rest of a bill adds its spending whenever the bill's first
            // part was credited, though it may earn nothing of its own.
            const std::optional<QString> firstPart = OrderSaleMapping::splitRemainderOf(order);
            bool firstPartCredited = false;
            if (firstPart) {
                const Result<std::optional<Transaction>> first = m_with.sales->getById(*firstPart);
                if (!first)
                    return first.error();
                // Points on the first part show that it was credited, because the condition below
                // credits a first part on just that ground. RefundProcessing::plan() uses the same
                // test to take spending back, so the two must change together.
                firstPartCredited = first.value() && first.value()->pointsEarned > 0;
            }
            if (sale.pointsEarned > 0 || firstPartCredited) {
                // The last argument counts the visit, true only when this is not a later part, so
                // a bill paid in three parts is still one visit.
                const Result<void> credited
                    = customers.creditSale(*order.customerId, sale.pointsEarned, creditedAmount, !firstPart);
                if (!credited)
                    return credited;
            }
        }

        // Lines held before had their stock taken by the hold.
        const Result<QSet<QString>> held = OrderJournalStore(*m_with.database).lineIdsOf(order.id);
        if (!held)
            return held.error();
        // Counts the lines deducted here, for the log entry only.
        int handled = 0;
        // Works on the connection of the running transaction, so the deductions are undone
        // together with the sale.
        StockStore stock(db);
        for (const OrderItem &line : order.items) {
            // Skipping these keeps a line that was held and then paid from being deducted twice.
            if (held.value().contains(line.id))
                continue;
            ++handled;
            if (const Result<void> deducted = stock.deductSoldLine(line.product.id, line.modifierIds(), line.quantity);
                !deducted)
                return deducted;
        }
        if (handled > 0)
            QIV_DEBUG("Payment")
                << QStringLiteral("Stok dikurangi saat bayar untuk %1 item yang belum pernah di-hold.").arg(handled);

        if (rest) {
            // A retry finds the rest a committed run already made.
            const Result<std::optional<QString>> existing
                = UnpaidSaleStore(*m_with.database).unpaidIdWithProduct(OrderSaleMapping::remainderProductId(order.id));
            if (!existing)
                return existing.error();
            if (*existing) {
                QIV_DEBUG("Payment") << "remainder order already stored: " + **existing;
                // Clears the caller's copy as well, so the order with the unused new number is
                // neither stored nor published beside the existing one.
                rest.reset();
            } else if (const Result<void> stored = m_with.orders->storeSplitOrder(*rest, deviceId, true); !stored) {
                return stored;
            }
        }
        // An empty result means success and lets the transaction commit.
        return {};
    });
}
