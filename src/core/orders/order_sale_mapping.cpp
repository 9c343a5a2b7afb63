/*
 * Turns an open order into an unpaid sale and a stored sale back into a held order. On the way
 * out, toSale() fills the sale's head and linesOf() its lines, with the Form deciding about
 * batches, line totals, discount and promotion. On the way back, toHeldOrder() gives each line an
 * id from the caller's journal queues, builds it through heldLine(), and then works out the
 * discount from the finished lines. The two directions must agree on field names, the keys of the
 * extras and the fallback product id, so a change on one side needs its match on the other.
 */
#include "orders/order_sale_mapping.h"

#include "models/line_total.h"
#include "models/order_constants.h"
#include "store/sales/sale_takings.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// The prefix is taken from SaleTakings rather than written again, so both recognise the same
// remainder lines. remainderProductId() puts it on and splitRemainderOf() takes it off.
constexpr QLatin1StringView kRemainderProductPrefix = SaleTakings::kRemainderPrefix;

// The keys "id", "name" and "price" are the ones heldModifiers() reads back; renaming one here
// would lose that value on reload.
QList<QVariantMap> extrasOf(const OrderItem &item)
{
    QList<QVariantMap> extras;
    for (const SelectedModifier &modifier : item.modifiers)
        extras.append({ { "id", modifier.id }, { "name", modifier.name }, { "price", modifier.price } });
    return extras;
}

} // namespace

// Makes one sale line per order line, in the same order. The Form changes just the line total and
// the batch fields; the rest is copied alike for all forms.
QList<TransactionItem> OrderSaleMapping::linesOf(const Order &order, const QString &cashierName, Form form)
{
    const bool splitPart = form == Form::SplitPart;
    QList<TransactionItem> items;
    items.reserve(order.items.size());
    for (const OrderItem &line : order.items) {
        // A held line stores its options apart, in its extras.
        const double total = splitPart ? lineTotal(line) : line.product.price * line.quantity;
        TransactionItem item(line.product.id, line.product.name, line.quantity, line.product.price, total);
        item.notes = line.notes;
        // Without options the extras stay unset instead of becoming an empty list; heldLine()
        // turns both into no modifiers.
        if (!line.modifiers.isEmpty())
            item.extras = extrasOf(line);
        // The name is stored under commissionEmployee, and fillHeldLine() moves it back to
        // commissionUserName.
        item.commissionEmployee = line.commissionUserName;
        // A split part's lines carry no batch, so toHeldOrder() later reads them as batch 1.
        if (!splitPart) {
            item.batchNumber = line.batchNumber;
            item.batchCreatedAt = line.batchCreatedAt;
            item.batchCreatedAtText = line.batchCreatedAtText;
            item.batchCashierName = form == Form::HeldAsOwn ? line.batchCashierName : cashierName;
        }
        item.commissionGroupId = line.commissionGroupId;
        item.commissionGroupName = line.commissionGroupName;
        item.commissionUserId = line.commissionUserId;
        item.commissionValueType = line.commissionValueType;
        item.commissionValue = line.commissionValue;
        item.commissionAmount = line.commissionAmount;
        item.packageLabel = line.packageLabel;
        item.packageInstanceId = line.packageInstanceId;
        item.packageDiscountShare = line.packageDiscountShare;
        items.append(item);
    }
    return items;
}

// The cashier name can be empty because the SplitPart form never reads it.
QList<TransactionItem> OrderSaleMapping::paidLines(const Order &order)
{
    return linesOf(order, QString(), Form::SplitPart);
}

// The order id is passed twice, as the sale's own id and as its order id. Tax and service charge
// are stored as 0 when the order has them switched off, whatever amount it would compute.
Transaction OrderSaleMapping::toSale(const Order &order, const QString &cashierName, const QString &deviceId, Form form)
{
    const bool splitPart = form == Form::SplitPart;
    Transaction sale(order.id, order.id, order.orderNumber, order.orderType, cashierName,
        linesOf(order, cashierName, form), order.subtotal(), order.taxEnabled ? order.taxAmount() : 0.0,
        order.grandTotal(), {});
    sale.tableName = order.tableName;
    sale.tableId = order.tableId;
    sale.customerId = order.customerId;
    sale.customerName = order.customerName;
    sale.parentOrderId = order.parentOrderId;
    sale.deviceId = deviceId;
    // For a held order this includes the package shares, which discountBesidePackages() takes out
    // again on reload.
    sale.discount = splitPart ? 0.0 : order.orderDiscount();
    sale.serviceCharge = order.serviceChargeEnabled ? order.serviceChargeAmount() : 0.0;
    sale.status = QString(TransactionStatuses::Unpaid);
    if (!splitPart) {
        sale.promoId = order.promoId;
        sale.promoName = order.promoName;
        // The free product stays on the order; the points go with it until it is paid.
        sale.pendingFreeProductPoints = order.pendingFreeProductPoints;
    }
    return sale;
}

// Uses up ids from journalIds as it goes, so one map can serve many sales without handing out an
// id twice; a second rebuild of the same sale needs freshly filled queues.
Order OrderSaleMapping::toHeldOrder(
    const Transaction &sale, QHash<QString, QStringList> &journalIds, const QList<RestaurantTable> &tables)
{
    QList<OrderItem> items;
    int currentBatch = 1;
    // The index also counts lines skipped below, so the fallback id depends on the stored
    // position: the second line of sale "S1" is "S1-1" even when the first was skipped.
    for (qsizetype index = 0; index < sale.items.size(); ++index) {
        const TransactionItem &line = sale.items.at(index);
        const int batch = line.batchNumber.value_or(1);
        // Taken before the quantity check, so a line of batch 3 with quantity 0 still makes the
        // current batch 3 although it is left out of the order.
        currentBatch = std::max(currentBatch, batch);
        if (!(line.quantity > 0))
            continue;
        // Must be the same fallback as in heldProductOf(), or the journal key and the rebuilt line
        // would name different products.
        const QString productId = line.productId.value_or(QStringLiteral("unknown"));
        // Two lines with the same product and batch share one queue and take its ids in turn,
        // first line first.
        QStringList &queue = journalIds[journalKey(sale.orderId, productId, batch)];
        // A line without a journal row keeps the same id on every reload, so
        // a flow that holds a line id (a cancel, a split) still finds it.
        const QString id = queue.isEmpty() ? sale.id + QLatin1Char('-') + QString::number(index) : queue.takeFirst();
        items.append(heldLine(line, id, line.price));
    }

    Order order(sale.orderId, sale.orderType, items, sale.orderNumber);
    order.tableName = sale.tableName;
    // The stored table id wins; the name is looked up only when there is none.
    order.tableId = sale.tableId ? sale.tableId : tableFoundByName(sale, tables);
    order.customerId = sale.customerId;
    order.customerName = sale.customerName;
    order.promoId = sale.promoId;
    order.promoName = sale.promoName;
    order.createdAt = sale.createdAt;
    order.cashierName = sale.cashierName;
    // A joined sub-order keeps its link to the table's running order.
    order.parentOrderId = sale.parentOrderId;
    order.status = QString(OrderStatuses::Hold);
    order.wasRecalled = true;
    order.currentBatch = currentBatch;
    order.discountPercent = 0;
    // Needs the lines already in the order, because the package shares are summed from them. The
    // result is an amount, so the percentage above is set to 0.
    order.discountAmount = discountBesidePackages(sale, order);
    order.pendingFreeProductPoints = sale.pendingFreeProductPoints;
    return order;
}

// Converts the extras for this one line; callers with many lines sharing the same extras can
// convert once and use the overload below.
OrderItem OrderSaleMapping::heldLine(const TransactionItem &line, const QString &id, double unitPrice)
{
    return heldLine(line, id, unitPrice, line.extras ? heldModifiers(*line.extras) : QList<SelectedModifier>());
}

namespace {

// The product of a stored line as a held order's line has it; `line` as an
// rvalue gives up its texts.
template <typename Line> Product heldProductOf(Line &&line, double unitPrice)
{
    // The forwards below each pick a single member, so with an rvalue one text is moved out at a
    // time and the rest of the line can still be read.
    Product product;
    product.id = std::forward<Line>(line).productId.value_or(QStringLiteral("unknown"));
    product.name = std::forward<Line>(line).productName;
    product.price = unitPrice;
    product.categoryName = QString();
    return product;
}

// A member of a line just made, which holds no value yet, takes the stored
// line's when it has one: most stored lines have none of these.
template <typename To, typename From> void takeIfGiven(To &to, From &&from)
{
    // The test comes before the forward, so an empty source leaves the target untouched.
    if (from)
        to = std::forward<From>(from);
}

// The rest of a held order's line, just made, from its stored line, as above.
template <typename Line> void fillHeldLine(OrderItem &item, Line &&line)
{
    // Stored at the price it was sold at: no delivery price replaces it.
    item.priceIsFinal = true;
    // Set for every line, unlike the optional members below: a line stored without a batch belongs
    // to batch 1.
    item.batchNumber = line.batchNumber.value_or(1);
    takeIfGiven(item.batchCashierName, std::forward<Line>(line).batchCashierName);
    takeIfGiven(item.batchCreatedAt, line.batchCreatedAt);
    takeIfGiven(item.batchCreatedAtText, std::forward<Line>(line).batchCreatedAtText);
    takeIfGiven(item.commissionGroupId, line.commissionGroupId);
    takeIfGiven(item.commissionGroupName, std::forward<Line>(line).commissionGroupName);
    takeIfGiven(item.commissionUserId, line.commissionUserId);
    takeIfGiven(item.commissionUserName, std::forward<Line>(line).commissionEmployee);
    takeIfGiven(item.commissionValueType, std::forward<Line>(line).commissionValueType);
    takeIfGiven(item.commissionValue, line.commissionValue);
    takeIfGiven(item.commissionAmount, line.commissionAmount);
    takeIfGiven(item.packageLabel, std::forward<Line>(line).packageLabel);
    takeIfGiven(item.packageInstanceId, std::forward<Line>(line).packageInstanceId);
    takeIfGiven(item.packageDiscountShare, line.packageDiscountShare);
}

} // namespace

OrderItem OrderSaleMapping::heldLine(
    const TransactionItem &line, QString id, double unitPrice, QList<SelectedModifier> modifiers)
{
    OrderItem item(std::move(id), heldProductOf(line, unitPrice), line.quantity, line.notes, std::move(modifiers));
    fillHeldLine(item, line);
    return item;
}

// The returned reference is good only until the list next grows or is changed, since that may move
// its elements.
OrderItem &OrderSaleMapping::appendHeldLine(
    QList<OrderItem> &items, TransactionItem &&line, QString id, double unitPrice, QList<SelectedModifier> modifiers)
{
    // Product, quantity and notes are separate members, so it does not matter in which order the
    // arguments are evaluated. The members fillHeldLine() needs are still intact afterwards.
    OrderItem &item = items.emplaceBack(std::move(id), heldProductOf(std::move(line), unitPrice), line.quantity,
        std::move(line.notes), std::move(modifiers));
    fillHeldLine(item, std::move(line));
    return item;
}

// A missing key gives an empty text or a price of 0; the entry is still added, so the list keeps
// its length and order.
QList<SelectedModifier> OrderSaleMapping::heldModifiers(const QList<QVariantMap> &extras)
{
    QList<SelectedModifier> modifiers;
    modifiers.reserve(extras.size());
    for (const QVariantMap &extra : extras) {
        SelectedModifier modifier;
        modifier.id = extra.value(QStringLiteral("id")).toString();
        modifier.name = extra.value(QStringLiteral("name")).toString();
        modifier.price = extra.value(QStringLiteral("price")).toDouble();
        modifiers.append(modifier);
    }
    return modifiers;
}

// With a stored discount of 15000 and package shares of 10000, 5000 remains as the order discount.
// Shares above the stored discount give 0, not a negative discount.
double OrderSaleMapping::discountBesidePackages(const Transaction &sale, const Order &order)
{
    // The stored discount already holds the package shares, which the order
    // adds again from its lines: keep only the rest.
    return std::max(0.0, sale.discount - order.packageDiscountTotal());
}

QString OrderSaleMapping::remainderProductId(const QString &paidOrderId)
{
    return kRemainderProductPrefix + paidOrderId;
}

bool OrderSaleMapping::carriesSplitRemainder(const Order &order)
{
    return splitRemainderOf(order).has_value();
}

// The first line with the prefix decides, and what follows the prefix is the id of the paid order:
// prefix plus "A17" gives "A17".
std::optional<QString> OrderSaleMapping::splitRemainderOf(const Order &order)
{
    for (const OrderItem &line : order.items) {
        if (line.product.id.startsWith(kRemainderProductPrefix))
            return line.product.id.mid(kRemainderProductPrefix.size());
    }
    return std::nullopt;
}

// The name must match exactly, including case, and the first match in the list is taken.
std::optional<QString> OrderSaleMapping::tableFoundByName(const Transaction &sale, const QList<RestaurantTable> &tables)
{
    if (sale.tableId || !sale.tableName)
        return std::nullopt;
    for (const RestaurantTable &table : tables) {
        if (table.name == *sale.tableName)
            return table.id;
    }
    return std::nullopt;
}

// Gives "o1_p9_2" for order o1, product p9 and batch 2. Both sides of the lookup must build their
// keys here, as a different spelling would find no queue.
QString OrderSaleMapping::journalKey(const QString &orderId, const QString &productId, int batchNumber)
{
    // Built in one allocation: a reload makes one key per line and journal row.
    char batch[16];
    // The longest int, -2147483648, has 11 characters, so the 16 bytes suffice and the conversion
    // cannot fail. No terminating zero is written, hence the explicit length below.
    const auto written = std::to_chars(std::begin(batch), std::end(batch), batchNumber).ptr;
    QString key;
    // The 2 is for the two underscores.
    key.reserve(orderId.size() + productId.size() + 2 + (written - batch));
    key.append(orderId).append(QLatin1Char('_')).append(productId).append(QLatin1Char('_'));
    key.append(QLatin1StringView(batch, written - batch));
    return key;
}
