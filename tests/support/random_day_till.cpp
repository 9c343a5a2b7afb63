#include "support/random_day_till.h"

#include "cloud/api_sync_service.h"
#include "config/device_id_service.h"
#include "orders/order_sale_mapping.h"
#include "orders/refund_computation.h"
#include "orders/refund_processing.h"
#include "orders/split_product_choice.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/refund_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/random_day_second_till.h"
#include "utils/clock.h"

#include <QCoroTask>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace RandomDay;

namespace {

// QCoro::waitFor needs a default-constructible result; Result<T> is none.
template <typename T> T tillAwait(QCoro::Task<T> task)
{
    // The optional gives the result a place to land without a default value. The lambda works on
    // this function's locals by reference, which holds because waitFor returns only once the
    // coroutine has finished; that is also why the optional can be dereferenced below.
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

// Sorts a stored method key into the ledger's three classes. Cash must match exactly, while QRIS
// goes by prefix, so "qris" and "qris_3" both give "qris"; whatever else comes in, "edc_5" for
// one, counts as card.
QString tillMethodClass(const QString &method)
{
    if (method == QLatin1String("cash"))
        return QStringLiteral("cash");
    if (method.startsWith(QLatin1String("qris")))
        return QStringLiteral("qris");
    return QStringLiteral("card");
}

// Turns the plan's method into the key the payment model selects by. The switch covers each
// enumerator, so the empty string is reached only by a value outside the enum.
QString tillMethodKey(Method method)
{
    switch (method) {
    case Method::Cash:
        return QString(PaymentModel::kCash);
    case Method::Qris:
        return QString(PaymentModel::kQris);
    case Method::Card:
        return QString(PaymentModel::kEdc);
    }
    return {};
}

::Product tillProduct(const RandomDay::Product &product)
{
    ::Product made;
    made.id = product.id;
    made.name = product.name;
    made.price = product.price;
    // Two categories are told apart here: "Makanan" gets "cm" and any other name gets "cd". The
    // constructor inserts its product rows from this same function, so the order lines and the
    // database agree on ids and prices.
    made.categoryId = product.category == QLatin1String("Makanan") ? QStringLiteral("cm") : QStringLiteral("cd");
    made.categoryName = product.category;
    return made;
}

} // namespace

// m_ready is set on the last line alone, so an early return, from a rig that isn't ready or an
// insert that failed, leaves the later collaborators unmade. The steps of write() use those
// pointers without checking them.
RandomDayTill::RandomDayTill(const Day &day) : m_day(day)
{
    if (!m_rig.isReady())
        return;
    using Answer = StandInCloud::Answer;
    // These three paths are given a fixed success answer, so the cash entries, shifts and voids a
    // day posts are accepted without a scripted reply for each.
    m_rig.standIn().setAnswer("POST", "/cash-register", Answer::json(201, "{}"));
    m_rig.standIn().setAnswer("POST", "/shifts", Answer::json(201, "{}"));
    m_rig.standIn().setAnswer("POST", "/transactions/*/void", Answer::json(200, "{}"));
    sql::Database *db = database().database();
    for (const RandomDay::Product &product : catalogue()) {
        sql::Statement insert = db->prepare("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, "
                                            "createdAt) VALUES (?, ?, ?, ?, 1000, 'product', 'x')");
        const ::Product made = tillProduct(product);
        insert.bindAll(made.id, made.categoryId, made.name, made.price);
        if (insert.step() != sql::Step::Done)
            return;
    }
    // The id is the one orderOf puts on a customer's order and customerPoints reads back. The
    // balance starts at zero, so all points seen later come from this day.
    if (!db->execScript("INSERT INTO customers (id, name, phone, email, points, total_spent, visit_count) VALUES "
                        "('rd-cust', 'Sinta', '0813-1111 2222', NULL, 0, 0, 0);"))
        return;
    // The outlet's methods, as its settings download stores them: the names
    // another till's payments are shown by.
    sql::Statement methods
        = db->prepare("INSERT INTO payment_methods (id, name, type) VALUES (?, ?, 'qris'), (?, ?, 'edc')");
    methods.bindAll(QString::fromLatin1(RandomDaySecondTill::kQrisMethodId),
        QString::fromLatin1(RandomDaySecondTill::kQrisMethodName),
        QString::fromLatin1(RandomDaySecondTill::kEdcMethodId),
        QString::fromLatin1(RandomDaySecondTill::kEdcMethodName));
    if (methods.step() != sql::Step::Done)
        return;

    SaleCompletion::Collaborators with = m_rig.collaborators();
    // One point for each full 10,000, cut down by the int conversion: 25,500 earns 2 and 9,999
    // earns none. The lines and the scope play no part.
    with.earnPoints = [](QList<PaymentLookups::EarnLine>, double amount,
                          PaymentLookups::EarnScope) -> QCoro::Task<int> { co_return int(amount / 10000); };
    m_completion = std::make_unique<SaleCompletion>(with);
    m_sales = std::make_unique<SalesFiguresStore>(database());
    m_cashEntries = std::make_unique<CashEntryStore>(database());
    m_shifts = std::make_unique<ShiftStore>(database());
    m_refunds = std::make_unique<RefundStore>(database());

    ShiftClosing::Collaborators closing;
    closing.session = session();
    closing.sales = m_sales.get();
    closing.cashEntries = m_cashEntries.get();
    closing.shifts = m_shifts.get();
    closing.printers = &m_rig.parts().printers;
    closing.outlet = &m_rig.parts().outlet;
    closing.database = &database();
    // The closing, the drawer and the refunds are all given the same device id that the ledger
    // rows carry, so what they store can be matched with this till's entries.
    closing.deviceId = [this]() -> QCoro::Task<QString> { co_return deviceId(); };
    closing.requestPush = [] {};
    closing.recounts = 1;
    // Finishes at once, so a pause adds no real waiting to a run whose clock is fixed.
    closing.pause = []() -> QCoro::Task<void> { co_return; };
    m_closing = std::make_unique<ShiftClosing>(std::move(closing));

    CashDrawer::Collaborators drawer;
    drawer.session = session();
    drawer.sales = m_sales.get();
    drawer.cashEntries = m_cashEntries.get();
    drawer.deviceId = [this]() -> QCoro::Task<QString> { co_return deviceId(); };
    // Captures the pointer to the rig's api, not a copy, so the drawer must not outlive the rig.
    drawer.postEntry = [api = &m_rig.cloud().api()](OrderedJson body) { return api->postCashEntry(std::move(body)); };
    drawer.requestPush = [] {};
    m_drawer = std::make_unique<CashDrawer>(std::move(drawer));
    m_secondTill = std::make_unique<RandomDaySecondTill>(m_rig, m_day);
    m_ready = true;
}

// Defaulted here rather than in the header, at a point where the types held by the unique_ptr
// members are complete.
RandomDayTill::~RandomDayTill() = default;

QString RandomDayTill::deviceId() const
{
    return QString::fromLatin1(CloudFixture::kDeviceId);
}

// A session that does not change through the day: the same cashier, shift start and opening cash,
// the last two copied into the lambdas. Ending the shift and signing out do nothing, so the till
// can be used on after a closing.
ShiftSession RandomDayTill::session() const
{
    ShiftSession session;
    session.signedInUser = [] {
        User user;
        user.id = QStringLiteral("budi");
        user.name = kThisCashier;
        user.role = QStringLiteral("cashier");
        return std::optional<User>(user);
    };
    session.shiftStart = [start = m_day.shiftStart] { return std::optional<QDateTime>(start); };
    session.openingCash = [cash = m_day.openingCash] { return cash; };
    session.endShift = [] {};
    session.signOut = [] {};
    return session;
}

Order RandomDayTill::orderOf(const Sale &sale) const
{
    QList<OrderItem> items;
    for (qsizetype i = 0; i < sale.lines.size(); ++i) {
        const Line &line = sale.lines.at(i);
        OrderItem item(sale.id + QStringLiteral("-l") + QString::number(i), tillProduct(catalogue().at(line.product)),
            line.quantity);
        if (line.withOption)
            item.modifiers = { SelectedModifier { QStringLiteral("opt-keju"), kOptionName, kOptionPrice } };
        if (line.inPackage) {
            item.packageLabel = kPackageName;
            // One instance id per sale, so all the package lines of a sale belong to a single
            // package.
            item.packageInstanceId = QStringLiteral("pk-") + sale.id;
            item.packageDiscountShare = kPackageSaving;
        }
        items.append(item);
    }
    Order order(sale.id, sale.orderType, items, sale.number);
    order.cashierName = kThisCashier;
    order.taxEnabled = m_day.tax;
    order.taxRate = m_day.taxRate;
    order.taxMode = m_day.taxMode.isEmpty() ? QStringLiteral("before_discount") : m_day.taxMode;
    order.serviceChargeEnabled = m_day.service;
    order.serviceChargeRate = 0.05;
    // A sale carries one promo at most: when the plan has both a percentage and an amount, the
    // percentage is used.
    if (sale.promoPercent > 0) {
        order.discountPercent = sale.promoPercent;
        order.promoId = QStringLiteral("promo-persen");
        order.promoName = QStringLiteral("Diskon 10%");
    } else if (sale.promoAmount > 0) {
        order.discountAmount = sale.promoAmount;
        order.promoId = QStringLiteral("promo-nominal");
        order.promoName = QStringLiteral("Potongan 5rb");
    }
    if (sale.withCustomer) {
        order.customerId = QStringLiteral("rd-cust");
        order.customerName = QStringLiteral("Sinta");
    }
    return order;
}

// The one way a bill is paid here, whole or in part. With `part` the model charges that amount
// alone. A failed payment is noted in the ledger here, so callers just return false without a note
// of their own.
RandomDayTill::Paid RandomDayTill::pay(
    const Order &order, const Tender &tender, std::optional<double> part, bool inShift)
{
    PaymentModel payment(order, m_day.cashStep, m_day.nonCashStep);
    if (part)
        payment.applySplitAmount(*part);
    payment.selectMethod(tillMethodKey(tender.method));
    if (tender.method == Method::Cash) {
        // Read after the part and the method are set, so the tender covers what this payment
        // charges and not the whole bill. It is rounded up to a whole rupiah, since the tender is
        // typed as a whole number.
        const double charged = std::ceil(payment.cashAmountCharged());
        double given = charged;
        // Rounds up to the next multiple of the note, and the added 1 makes sure there is change
        // even for an exact multiple. With a note of 50,000, a charge of 73,000 is paid with
        // 100,000, and so is a charge of exactly 50,000.
        if (tender.changeUpTo > 0)
            given = std::ceil((charged + 1) / tender.changeUpTo) * tender.changeUpTo;
        payment.setTenderText(PaymentModel::wholeNumberText(given));
    }
    // The model is moved into the request and must not be read after this. The shift start goes
    // along only for a sale made in the shift.
    SaleCompletion::Request request { std::move(payment), kThisCashier,
        inShift ? std::optional<QDateTime>(m_day.shiftStart) : std::nullopt, std::nullopt };
    const SaleCompletion::Outcome outcome = QCoro::waitFor(m_completion->complete(std::move(request)));
    Paid paid;
    paid.stored = outcome.stored;
    if (!outcome.stored) {
        m_ledger.notes << QStringLiteral("payment of %1 failed: %2").arg(order.id, outcome.error);
        return paid;
    }
    paid.sale = outcome.sale;
    paid.charged = outcome.completion.finalTotal;
    paid.remaining = outcome.completion.splitRemaining;
    return paid;
}

// Null when no held order has the id. The pointer leads into the held orders, so copy the order
// before a call that may change them, as payRest does.
const Order *RandomDayTill::held(const QString &id)
{
    for (const Order &order : m_rig.orders().holdOrders()) {
        if (order.id == id)
            return &order;
    }
    return nullptr;
}

// Null when the ledger has no such row. The pointer is good only until a row is appended to the
// ledger.
RandomDay::Row *RandomDayTill::row(const QString &id)
{
    for (RandomDay::Row &row : m_ledger.rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Records a paid sale from what the completion returned, with `bill` tying the parts of one bill
// together. `createdAt` is passed in because it is the plan's time, while the paid time and status
// come from the sale.
void RandomDayTill::keep(const Paid &paid, const QString &bill, bool rest, const QDateTime &createdAt)
{
    const Transaction &sale = paid.sale;
    RandomDay::Row kept;
    kept.id = sale.id;
    kept.bill = bill;
    kept.rest = rest;
    kept.device = deviceId();
    kept.cashier = sale.cashierName;
    kept.orderType = sale.orderType;
    kept.createdAt = createdAt;
    kept.paidAt = sale.paidAt;
    kept.status = sale.status;
    // The amount is what the completion charged, not what was handed over, so change stays out: a
    // charge of 73,000 paid with 100,000 is kept as 73,000.
    for (const Payment &payment : sale.payments)
        kept.payments << Settled { tillMethodClass(payment.method), payment.methodLabel, paid.charged };
    for (const TransactionItem &item : sale.items) {
        if (item.productId && item.productId->startsWith(QLatin1String("split-sisa-")))
            continue;
        SoldLine line { item.productName, item.quantity, item.price, item.total, {} };
        for (const QVariantMap &extra : item.extras.value_or(QList<QVariantMap>()))
            line.options << extra.value(QStringLiteral("name")).toString();
        kept.lines << line;
    }
    kept.tax = sale.tax;
    kept.service = sale.serviceCharge;
    kept.rounding = sale.roundingAmount;
    kept.discount = sale.discount;
    kept.pointsEarned = sale.pointsEarned;
    // A sale that was held already has an unpaid row under its id. That row is replaced whole and
    // in its place; appending instead would list the sale twice.
    if (RandomDay::Row *existing = row(sale.id))
        *existing = kept;
    else
        m_ledger.rows << kept;
}

// Records an order waiting to be paid: no payments, and line totals of 0. It always appends, so
// call it once per order; keep() replaces the row on payment and voidSale changes its status. The
// rest of a split bill gets no lines, as its goods stand on the first part.
void RandomDayTill::keepUnpaid(const Order &order, const QString &bill, bool rest, const QDateTime &createdAt)
{
    RandomDay::Row kept;
    kept.id = order.id;
    kept.bill = bill;
    kept.rest = rest;
    kept.device = deviceId();
    kept.cashier = kThisCashier;
    kept.orderType = order.orderType;
    kept.createdAt = createdAt;
    kept.status = QStringLiteral("unpaid");
    if (!rest) {
        for (const OrderItem &item : order.items)
            kept.lines << SoldLine { item.product.name, item.quantity, item.product.price, 0, {} };
    }
    m_ledger.rows << kept;
}

// Returns false so that a step can note its failure and leave in one statement.
bool RandomDayTill::fail(const QString &what)
{
    m_ledger.notes << what;
    return false;
}

bool RandomDayTill::holdSale(int index)
{
    const Sale &sale = m_day.sales.at(index);
    // Set before the hold, so what the till stamps from the clock agrees with the creation time
    // kept in the ledger.
    Clock::setFixed(sale.createdAt);
    const Order order = orderOf(sale);
    m_rig.orders().setCurrentOrderForTesting(order);
    if (!QCoro::waitFor(m_rig.orders().holdOrder(kThisCashier)))
        return fail(QStringLiteral("hold of %1 failed").arg(sale.id));
    keepUnpaid(order, sale.id, false, sale.createdAt);
    return true;
}

// Needs voidedAt to be set, which write() checks before it adds the step. A sale that was never
// held is not found and fails with a note.
bool RandomDayTill::voidSale(int index)
{
    const Sale &sale = m_day.sales.at(index);
    Clock::setFixed(*sale.voidedAt);
    const Order *order = held(sale.id);
    if (!order)
        return fail(QStringLiteral("held %1 not found to void").arg(sale.id));
    const Result<void> voided
        = tillAwait(m_rig.heldOrderVoid().voidNow(*order, QStringLiteral("Salah input"), QStringLiteral("Ani")));
    if (!voided)
        return fail(QStringLiteral("void of %1 failed: %2").arg(sale.id, voided.errorMessage()));
    // The row is there because holdSale adds it once the hold has succeeded, before this step can
    // run.
    row(sale.id)->status = QStringLiteral("voided");
    return true;
}

// Pays a sale in one of three ways: split by product into two bills, in part with the rest held,
// or whole. A share that is no valid part of the bill falls through to the whole payment. Needs
// paidAt to be set.
bool RandomDayTill::paySale(int index)
{
    const Sale &sale = m_day.sales.at(index);
    Clock::setFixed(*sale.paidAt);
    Order order = orderOf(sale);
    if (sale.held) {
        const Order *stored = held(sale.id);
        if (!stored)
            return fail(QStringLiteral("held %1 not found to pay").arg(sale.id));
        // A held sale is paid as the till stored it, not as rebuilt from the plan, so what the
        // hold kept is what gets charged.
        order = *stored;
    }

    if (sale.splitByProduct()) {
        m_rig.orders().setCurrentOrderForTesting(order);
        SplitProductChoice choice;
        // Moves units one at a time, cutting a planned quantity to whole units. The loop stops at
        // the shorter list, so lines without a planned quantity stay on the first bill.
        for (qsizetype i = 0; i < order.items.size() && i < sale.moved.size(); ++i) {
            for (int unit = 0; unit < int(sale.moved.at(i)); ++unit)
                choice.increment(order.items.at(i));
        }
        const SplitProductFlow::Outcome split = QCoro::waitFor(m_rig.splitProducts().run(order, choice, kThisCashier));
        if (split.failed || !split.newBill || !split.reduced)
            return fail(QStringLiteral("split by product of %1 failed").arg(sale.id));
        const Order newBill = *split.newBill;
        const Paid first = pay(*split.reduced, sale.tender, std::nullopt, sale.inShift);
        if (!first.stored)
            return false;
        // Each half is kept under its own sale id as bill, so the ledger sees two separate sales,
        // unlike a bill paid in parts, whose rows share one bill.
        keep(first, first.sale.id, false, sale.createdAt);
        m_rig.orders().completeOrder(first.sale.id);
        Clock::setFixed(sale.paidAt->addSecs(30));
        const Paid second = pay(newBill, sale.restTender, std::nullopt, sale.inShift);
        if (!second.stored)
            return false;
        // The second bill came into being when the split was made, so its creation time is the
        // moment of the first payment, 30 seconds before its own.
        keep(second, second.sale.id, false, *sale.paidAt);
        m_rig.orders().completeOrder(second.sale.id);
        return true;
    }

    if (sale.splitByAmount()) {
        const double bill = PaymentModel(order, m_day.cashStep, m_day.nonCashStep).effectiveGrandTotal();
        // Cuts the share down to whole thousands, with 1,000 as the least. A bill of 86,500 at a
        // share of 0.4 gives 34,600 and so a part of 34,000; a bill of 2,000 at 0.3 gives 600, cut
        // to 0 and raised to 1,000.
        const double part = std::max(1000.0, std::floor(bill * sale.partShare / 1000) * 1000);
        if (PaymentModel::splitAmountValid(part, bill)) {
            const Paid paid = pay(order, sale.tender, part, sale.inShift);
            if (!paid.stored)
                return false;
            keep(paid, sale.id, false, sale.createdAt);
            m_rig.orders().completeOrder(sale.id);
            // The till makes the remainder itself under an id the plan can't know, so it is looked
            // up by the sale it names. Its id goes into m_restOf, where payRest and refund find
            // it.
            for (const Order &held : m_rig.orders().holdOrders()) {
                if (OrderSaleMapping::splitRemainderOf(held) == sale.id) {
                    m_restOf.insert(index, held.id);
                    keepUnpaid(held, sale.id, true, *sale.paidAt);
                }
            }
            // Money still owed with no held order to collect it means the split went wrong, and
            // payRest would pass over it without a word.
            if (paid.remaining > 0 && !m_restOf.contains(index))
                return fail(QStringLiteral("the rest of %1 was not held").arg(sale.id));
            return true;
        }
        // A note, not a failure: the sale goes on to be paid whole, and as m_restOf gets no entry
        // the planned payRest step has nothing to do.
        m_ledger.notes << QStringLiteral("%1 paid whole: %2 is no part of %3").arg(sale.id).arg(part).arg(bill);
    }

    const Paid paid = pay(order, sale.tender, std::nullopt, sale.inShift);
    if (!paid.stored)
        return false;
    keep(paid, sale.id, false, sale.createdAt);
    m_rig.orders().completeOrder(sale.id);
    return true;
}

// Pays the held remainder of a bill paid in parts. Having no remainder counts as success, since
// write() plans this step before it is known whether the part was valid.
bool RandomDayTill::payRest(int index)
{
    const Sale &sale = m_day.sales.at(index);
    if (!m_restOf.contains(index))
        return true;
    Clock::setFixed(*sale.restPaidAt);
    const Order *rest = held(m_restOf.value(index));
    if (!rest)
        return fail(QStringLiteral("the rest of %1 not found to pay").arg(sale.id));
    // Copied before paying, because the held list may change while the payment runs and again when
    // the order is completed.
    const Order order = *rest;
    const Paid paid = pay(order, sale.restTender, std::nullopt, sale.inShift);
    if (!paid.stored)
        return false;
    keep(paid, sale.id, true, *sale.paidAt);
    m_rig.orders().completeOrder(order.id);
    return true;
}

// Gives back a sale the way the refund dialog would: read the stored sale, gather its bill, choose
// units, work out the total, then run the refund. The fact and the new statuses are written only
// after that succeeds.
bool RandomDayTill::refund(int index)
{
    const Refund &plan = m_day.refunds.at(index);
    const Sale &sale = m_day.sales.at(plan.sale);
    Clock::setFixed(plan.at);
    // A bill in parts can be given back starting from either sale. Without a held remainder the
    // refund starts from the first sale, whatever the plan says.
    const QString from = plan.fromRest && m_restOf.contains(plan.sale) ? m_restOf.value(plan.sale) : sale.id;
    const Result<std::optional<Transaction>> stored = m_rig.parts().sales.getById(from);
    if (!stored || !*stored)
        return fail(QStringLiteral("refund: %1 not read").arg(from));

    RefundProcessing::Collaborators with;
    with.store = m_refunds.get();
    with.requestPush = [] {};
    with.deviceId = [this]() -> QCoro::Task<QString> { co_return deviceId(); };
    with.cashierName = [] { return kThisCashier; };
    RefundProcessing processing(std::move(with));
    const Result<RefundProcessing::Bill> bill = processing.billOf(**stored);
    if (!bill)
        return fail(QStringLiteral("refund of %1 refused: %2").arg(from, bill.errorMessage()));

    // What the refund dialog offers and works out.
    const QList<TransactionItem> lines = RefundComputation::refundableLines(bill->sale);
    QList<double> quantities;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double sold = lines.at(i).quantity;
        // A full refund takes each line's sold quantity. Otherwise the planned quantity is capped
        // at what was sold, and a line beyond the end of the plan's list gives back 0.
        quantities << (plan.full ? sold : std::min(sold, plan.quantities.value(i)));
    }
    const double total = RefundComputation::total(lines, quantities, bill->sale.grandTotal);
    const QList<TransactionItem> given = RefundComputation::refundLines(lines, quantities);
    RefundProcessing::Request request { **stored, QStringLiteral("Salah pesan"), QStringLiteral("Ani"), given, total,
        deviceId(), kThisCashier };
    // Must be read before the refund runs; the drop in balance afterwards is what the fact records
    // as points taken back.
    const int pointsBefore = customerPoints();
    const Result<RefundProcessing::Done> done = tillAwait(processing.run(std::move(request), nullptr));
    if (!done)
        return fail(QStringLiteral("refund of %1 failed: %2").arg(from, done.errorMessage()));

    RefundFact fact;
    fact.bill = sale.id;
    // Judged by the units, not by plan.full: a plan of 3 on a single line that sold 2 is capped to
    // 2, gives back every unit and so counts as a full refund.
    fact.full = RefundComputation::refundsEveryUnit(lines, quantities);
    double collected = 0;
    // Every row of the bill takes the new status, the first part and the rest alike, whichever
    // sale the refund started from. Their settled money is summed on the way for the full refund
    // below.
    for (RandomDay::Row &kept : m_ledger.rows) {
        if (kept.bill != sale.id)
            continue;
        collected += kept.settled();
        kept.status = fact.full ? QStringLiteral("refunded") : QStringLiteral("partial_refund");
    }
    // A full refund gives back all the bill took; a partial one what the
    // dialog worked out for the units given back.
    fact.amount = fact.full ? collected : total;
    // Lines are named by their position in the refundable lines, and those with nothing given back
    // are left out.
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        if (quantities.at(i) > 0)
            fact.lines.append({ int(i), quantities.at(i) });
    }
    fact.at = plan.at;
    fact.device = deviceId();
    fact.cashier = kThisCashier;
    fact.pointsBack = pointsBefore - customerPoints();
    m_ledger.refunds << fact;
    return true;
}

// The customer's balance, read from outside the till's own code.
int RandomDayTill::customerPoints()
{
    // Gives 0 when the customer's row can't be read.
    sql::Statement read = database().database()->prepare("SELECT points FROM customers WHERE id = 'rd-cust'");
    return read.step() == sql::Step::Row ? int(read.int64(0)) : 0;
}

// Saves a cash movement through the drawer. The ledger entry is added only once the save
// succeeded, with this till's device id, so it can be told apart from the second till's entries.
bool RandomDayTill::cashMove(const CashMove &move)
{
    Clock::setFixed(move.at);
    const Result<CashEntry> saved = tillAwait(m_drawer->save(m_drawer->draft(move.type, move.amount, move.notes)));
    if (!saved)
        return fail(
            QStringLiteral("cash %1 %2 not saved: %3").arg(move.type).arg(move.amount).arg(saved.errorMessage()));
    m_ledger.entries << Entry { move.type, move.amount, move.notes, move.at, deviceId(), kThisCashier };
    return true;
}

bool RandomDayTill::pullOther(const QTime &at, bool last)
{
    const QDateTime when(m_day.date, at, Qt::LocalTime);
    // Only the last pull is handed the ledger. The second till lists its whole day so far at each
    // pull, so passing the ledger at midday too would enter its morning twice. With a ledger,
    // arrive() writes its own failure note, which is why fail() is used only for the earlier pull.
    if (last)
        return m_secondTill->arrive(when, &m_ledger);
    if (!m_secondTill->arrive(when, nullptr))
        return fail(QStringLiteral("the second till's rows not pulled at ") + at.toString(QStringLiteral("HH:mm")));
    return true;
}

// Runs the whole day and returns whether every step succeeded. The lambdas take their index or
// cash move by value, since they run after the loops that made them have ended.
bool RandomDayTill::write()
{
    struct Step
    {
        QDateTime at;
        std::function<bool()> run;
    };
    QList<Step> steps;
    for (int i = 0; i < m_day.sales.size(); ++i) {
        const Sale &sale = m_day.sales.at(i);
        if (sale.held)
            steps.append({ sale.createdAt, [this, i] { return holdSale(i); } });
        if (sale.voidedAt)
            steps.append({ *sale.voidedAt, [this, i] { return voidSale(i); } });
        if (sale.paidAt)
            steps.append({ *sale.paidAt, [this, i] { return paySale(i); } });
        if (sale.paidAt && sale.splitByAmount() && sale.restPaidAt)
            steps.append({ *sale.restPaidAt, [this, i] { return payRest(i); } });
    }
    for (int i = 0; i < m_day.refunds.size(); ++i)
        steps.append({ m_day.refunds.at(i).at, [this, i] { return refund(i); } });
    for (const CashMove &move : m_day.moves)
        steps.append({ move.at, [this, move] { return cashMove(move); } });
    // Once at midday, as a till's first pull after it starts, and once late.
    if (m_day.kinds & OtherTill) {
        steps.append({ QDateTime(m_day.date, QTime(13, 0), Qt::LocalTime), [this] {
                          return pullOther({ 13, 0 }, false);
                      } });
        steps.append({ QDateTime(m_day.date, QTime(21, 30), Qt::LocalTime), [this] {
                          return pullOther({ 21, 30 }, true);
                      } });
    }
    // Stable, so steps at the same moment keep the order they were added in: sales, then refunds,
    // cash moves and pulls. A cash move at exactly 13:00 is therefore made before the midday pull
    // and pushed with it.
    std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.at < b.at; });
    bool all = true;
    // The step stands left of the && so that it runs even after an earlier one failed; the other
    // way round, the first failure would skip the rest of the day.
    for (const Step &step : std::as_const(steps))
        all = step.run() && all;
    // Lets the work still pending in the rig finish before the caller reads any figures.
    m_rig.settle();
    return all;
}
