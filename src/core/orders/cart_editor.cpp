// Cart editing of the open order.
#include "orders/cart_editor.h"

#include "models/order_constants.h"
#include "p2p/local_sync_service.h"
#include "p2p/p2p_event_processor.h"
#include "store/catalogue/catalogue_store.h"
#include "store/sales/order_revision_service.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/new_id.h"

#include <algorithm>
#include <limits>

namespace {

// Gives the first line with this id, or -1, which callers must rule out before using the result as
// an index.
int indexOfLine(const QList<OrderItem> &items, const QString &itemId)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).id == itemId)
            return i;
    }
    return -1;
}

} // namespace

// The editor keeps references, so the book, journal, peer sync and catalogue must outlive it. The
// promotion callback is called without a test and must not be empty.
CartEditor::CartEditor(OrderBook &book, OrderRevisionService &journal, LocalSyncService &peerSync,
    CatalogueStore &catalogue, std::function<void()> startPromoEvaluation)
    : m_book(book),
      m_journal(journal),
      m_peerSync(peerSync),
      m_catalogue(catalogue),
      m_startPromoEvaluation(std::move(startPromoEvaluation))
{ }

// Edits of the open order end here. The new order is in the book before anyone is notified, so
// listeners read the new state, and the promotion check starts last. Adding, replacing and
// removing lines and changing quantities ask for that check; the other edits pass false.
void CartEditor::storeAndNotify(const Order &order, bool evaluate)
{
    m_book.setCurrentOrder(order);
    m_book.notifyChanged();
    if (evaluate)
        m_startPromoEvaluation();
}

Product CartEditor::withDeliveryPrice(const Product &product, ItemPrice price) const
{
    // A product that the delivery service has no price for keeps the price it came with.
    if (price == ItemPrice::Catalogue && m_book.deliveryPriceOverrides
        && m_book.deliveryPriceOverrides->contains(product.id))
        return product.copyWith({ .price = m_book.deliveryPriceOverrides->value(product.id) });
    return product;
}

OrderItem CartEditor::newLine(const QString &id, const Product &product, double quantity, ItemPrice price) const
{
    OrderItem line(id, product, quantity);
    // Remembered on the line so that a later setDeliveryPriceOverrides leaves this price alone.
    line.priceIsFinal = price == ItemPrice::AlreadySet;
    // isSent compares the line's batch with the order's current one, so without this stamp a new
    // line of a recalled order could pass for one already sent.
    if (m_book.currentOrder && m_book.currentOrder->wasRecalled) {
        line.batchNumber = m_book.currentOrder->currentBatch;
        line.batchCreatedAt = Clock::now();
    }
    return line;
}

void CartEditor::addItem(const Product &product, ItemPrice price)
{
    // While a void waits for approval the lines must stay as they are, so the tap is ignored.
    if (!m_book.currentOrder || m_book.currentOrder->voidApprovalPending)
        return;
    // Priced before the search, because joinsTap compares the price at which the unit would really
    // be sold.
    const Product priced = withDeliveryPrice(product, price);
    // This refers into the book, so it must not be read once storeAndNotify has replaced the
    // current order.
    const Order &order = *m_book.currentOrder;
    QList<OrderItem> items = order.items;
    bool merged = false;
    for (OrderItem &item : items) {
        if (joinsTap(order, item, priced)) {
            // Only the first fitting line takes the unit. Three taps on a plain product give one
            // line of 3, not three lines.
            item.quantity += 1;
            merged = true;
            break;
        }
    }
    if (!merged)
        items.append(newLine(newId(), priced, 1, price));
    storeAndNotify(order.copyWith({ .items = items }), true);
}

bool CartEditor::joinsTap(const Order &order, const OrderItem &line, const Product &priced)
{
    // Batches matter only in a recalled order. With current batch 3, a line of batch 2 refuses the
    // tap, which would otherwise raise a quantity already sent; the unit then starts a new line in
    // batch 3.
    const bool sameBatch = !order.wasRecalled || line.batchNumber == order.currentBatch;
    // A unit sold at another price (a free unit, a package's share, an
    // earlier delivery price) is another line, or the bill would change
    // the price of units already in it.
    return line.product.id == priced.id && line.modifiers.isEmpty() && !line.commissionUserId && sameBatch
        && line.product.price == priced.price && !line.packageInstanceId && !line.isFreeLine();
}

// Adds a product with its options, or rebuilds the line named by replaceItemId under the same id
// and in the same place. Further units of a sent line become a separate line.
void CartEditor::addItemWithModifiers(const Product &product, const QList<SelectedModifier> &modifiers,
    const std::optional<QString> &notes, double quantity, const std::optional<QString> &replaceItemId, ItemPrice price)
{
    if (!m_book.currentOrder || m_book.currentOrder->voidApprovalPending)
        return;
    const Order order = *m_book.currentOrder;
    QList<OrderItem> items = order.items;
    // An id that is not found gives -1, just like no id at all, and the product is then added as a
    // new line.
    const int index = replaceItemId ? indexOfLine(items, *replaceItemId) : -1;
    // A package component keeps its share of the package price when its
    // options change, and any price set on purpose stays.
    if (index >= 0 && (items.at(index).packageInstanceId || items.at(index).priceIsFinal))
        price = ItemPrice::AlreadySet;
    if (index >= 0 && isSent(order, items.at(index)) && items.at(index).modifiers != modifiers) {
        // The kitchen has the line with its old options and its stock is
        // taken: new options are a void of it plus a new line.
        QIV_WARN("OrderProvider") << "options of sent line " + *replaceItemId + " not changed in place";
        return;
    }
    const Product priced = withDeliveryPrice(product, price);
    OrderItem line = newLine(index >= 0 ? *replaceItemId : newId(), priced, quantity, price);
    line.notes = notes;
    line.modifiers = modifiers;
    if (index < 0) {
        items.append(line);
    } else {
        // The replacing line stays in its batch: moved into the current one it
        // would be journalled, printed and deducted a second time at the next
        // hold.
        const OrderItem &old = items.at(index);
        line.batchNumber = old.batchNumber;
        line.batchCashierName = old.batchCashierName;
        line.batchCreatedAt = old.batchCreatedAt;
        line.batchCreatedAtText = old.batchCreatedAtText;
        line.freeClaim = old.freeClaim;
        line = line.withCommissionAndPackageOf(old);
        // The old line is still in the list and is left out of the count by its id. If a claim
        // allows 3 free units and another of its lines holds 1, a request for 5 is cut to 2; a
        // line that is not free has no limit.
        line.quantity = std::min(line.quantity, freeUnitsAllowed(items, old));
        if (isSent(order, old)) {
            // A sent quantity is only lowered through an authorised void; more
            // units go to the current batch, where the next hold sends them.
            const double sent = old.quantity;
            // With 2 sent and 5 wanted, the line stays at 2 and a new line takes the other 3. With
            // 1 wanted it stays at 2, as this path never lowers a sent quantity.
            const double wanted = line.quantity;
            line.quantity = sent;
            // The append may move the list's storage, and old refers into that list, so old must
            // not be read after this point.
            if (wanted > sent)
                items.append(extraUnitsOf(line, wanted - sent));
        }
        items[index] = line;
    }
    storeAndNotify(order.copyWith({ .items = items }), true);
}

void CartEditor::replaceVoidedLine(const QString &itemId, const QList<SelectedModifier> &modifiers,
    const std::optional<QString> &notes, double quantity)
{
    if (!m_book.currentOrder || m_book.currentOrder->voidApprovalPending)
        return;
    const Order order = *m_book.currentOrder;
    QList<OrderItem> items = order.items;
    const int index = indexOfLine(items, itemId);
    // Unsent lines are refused, because their options can be changed in place through
    // addItemWithModifiers.
    if (index < 0 || !isSent(order, items.at(index)) || quantity <= 0)
        return;
    // Copied by value: after removeAt a reference would point at another line or past the end.
    const OrderItem old = items.at(index);
    // The product goes out again in the current batch, at the price the
    // voided line was sold at.
    OrderItem line = newLine(newId(), old.product, std::min(quantity, freeUnitsAllowed(items, old)),
        old.priceIsFinal ? ItemPrice::AlreadySet : ItemPrice::Catalogue);
    line.notes = notes;
    line.modifiers = modifiers;
    // Carried over by hand, since newLine knows nothing of claims and these units would stop
    // counting towards the claim's maximum.
    line.freeClaim = old.freeClaim;
    // The replacement goes to the end of the list under a new id, so a later cancel, which names
    // the line by id, cannot be mixed up with the one recorded for the voided line.
    items.removeAt(index);
    items.append(line.withCommissionAndPackageOf(old));
    storeAndNotify(order.copyWith({ .items = items }), true);
}

// Answers with the total the line may hold, not how many units it may still gain. Lines of one
// claim are found by the claim's id and share its maximum.
double CartEditor::freeUnitsAllowed(const QList<OrderItem> &items, const OrderItem &line)
{
    if (!line.isFreeLine())
        return std::numeric_limits<double>::infinity();
    // A free line whose claim is not known (stored and loaded again) keeps
    // the units it was given.
    if (!line.freeClaim)
        return line.quantity;
    double others = 0;
    for (const OrderItem &item : items) {
        // The line's own units are skipped, or it would be limited by what it already holds.
        if (item.id != line.id && item.freeClaim && item.freeClaim->id == line.freeClaim->id)
            others += item.quantity;
    }
    // Never below zero, even when the other lines already use up the claim.
    return std::max(0.0, line.freeClaim->maxUnits - others);
}

void CartEditor::markFreeClaim(const QStringList &itemIds, int maxUnits)
{
    if (!m_book.currentOrder || itemIds.isEmpty())
        return;
    // One new id is shared by the given lines, so two claims for the same product keep separate
    // maximums.
    const OrderItem::FreeClaim claim { newId(), double(maxUnits) };
    QList<OrderItem> items = m_book.currentOrder->items;
    for (OrderItem &item : items) {
        if (itemIds.contains(item.id))
            item.freeClaim = claim;
    }
    storeAndNotify(m_book.currentOrder->copyWith({ .items = items }), false);
}

// Needs an open order, which callers check first. The result includes the line itself; an unknown
// id or a line outside a package gives just the id passed in.
QStringList CartEditor::packageSiblingIds(const QString &itemId) const
{
    const QList<OrderItem> &items = m_book.currentOrder->items;
    const int index = indexOfLine(items, itemId);
    if (index < 0 || !items.at(index).packageInstanceId)
        return { itemId };
    QStringList ids;
    for (const OrderItem &item : items) {
        if (item.packageInstanceId == items.at(index).packageInstanceId)
            ids.append(item.id);
    }
    return ids;
}

// The quantity is the number of units taken back, not what remains on the line.
void CartEditor::cancelSentQuantity(const Order &order, const OrderItem &item, double quantity, const QString &reason)
{
    const QStringList extras = item.modifierIds();
    // The journal also gives the stock of the product and its extras back.
    const Result<void> cancelled = m_journal.cancelItem(order.id, item.id, extras, quantity);
    // A journal failure is only logged: the peers are still told, and the caller goes on to change
    // the cart.
    if (!cancelled)
        QIV_DEBUG("OrderProvider") << "cancelItem " << item.id << ": " << cancelled.error().message;
    m_peerSync.emitEvent(QStringLiteral("item_voided"),
        P2PEventProcessor::buildItemVoidedPayload(extras, item.id, order.id, reason, quantity));
}

// Tests for a different batch, not a lower one. With current batch 3, a line of batch 2 is sent
// and a line of batch 3 is not; in an order that was never recalled, no line counts as sent.
bool CartEditor::isSent(const Order &order, const OrderItem &line)
{
    return order.wasRecalled && line.batchNumber != order.currentBatch;
}

OrderItem CartEditor::extraUnitsOf(const OrderItem &sent, double quantity) const
{
    // A copy, so filling in the category leaves the sent line's product untouched.
    Product product = sent.product;
    // A held order rebuilt from its stored sale has products without a
    // category, and the stations that print by category would miss the
    // extra units; the catalogue still knows it.
    if (product.categoryName.value_or(QString()).isEmpty()) {
        const Result<std::optional<CatalogueStore::Category>> category = m_catalogue.categoryOf(product.id);
        // A failed lookup or an unknown category costs only the category; the extra units are
        // added all the same.
        if (!category) {
            QIV_WARN("OrderProvider") << "category of " + product.id + ": " + category.errorMessage();
        } else if (category.value()) {
            product.categoryId = category.value()->id;
            product.categoryName = category.value()->name;
        }
    }
    // newLine takes the price from the product as it stands, so the extra units cost the same as
    // the sent ones. The flag only decides whether later delivery prices may replace it. As the
    // order is recalled, the line lands in the current batch.
    OrderItem extra
        = newLine(newId(), product, quantity, sent.priceIsFinal ? ItemPrice::AlreadySet : ItemPrice::Catalogue);
    extra.modifiers = sent.modifiers;
    extra.notes = sent.notes;
    extra.freeClaim = sent.freeClaim;
    return extra.withCommissionAndPackageOf(sent);
}

Order CartEditor::resetOrderTypeIfNowEmpty(const Order &order, const QList<OrderItem> &items) const
{
    // Table, customer and type are dropped only when the last line goes; an order already of this
    // type just gets its new list.
    if (!items.isEmpty() || order.orderType == OrderTypes::Lainnya)
        return order.copyWith({ .items = items });
    const QString lainnya = OrderTypes::Lainnya;
    // The empty optionals clear these fields, whereas a field left out of copyWith keeps its
    // value. Tax is worked out again because it depends on the order type.
    return order.copyWith({ .items = items,
        .orderType = lainnya,
        .tableId = std::optional<QString> {},
        .tableName = std::optional<QString> {},
        .customerId = std::optional<QString> {},
        .customerName = std::optional<QString> {},
        .taxEnabled = m_book.taxAppliesTo(lainnya) });
}

void CartEditor::removeItem(const QString &itemId, bool isSplitPayment, bool cancelAlreadyRecorded)
{
    if (!m_book.currentOrder || m_book.currentOrder->voidApprovalPending)
        return;
    const Order order = *m_book.currentOrder;
    if (indexOfLine(order.items, itemId) < 0)
        return;
    // Removing one component takes its whole package out of the cart, since the others were priced
    // as shares of it.
    const QStringList siblings = packageSiblingIds(itemId);
    // In a split payment the lines leave the cart without a cancel being journalled or announced.
    if (order.wasRecalled && !isSplitPayment) {
        // Only sent lines have a journal row and reached the stations.
        for (const QString &id : siblings) {
            if (cancelAlreadyRecorded && id == itemId)
                continue;
            const int index = indexOfLine(order.items, id);
            if (index >= 0 && isSent(order, order.items.at(index)))
                cancelSentQuantity(
                    order, order.items.at(index), order.items.at(index).quantity, QStringLiteral("Dibatalkan"));
        }
    }
    QList<OrderItem> items;
    for (const OrderItem &item : order.items) {
        if (!siblings.contains(item.id))
            items.append(item);
    }
    storeAndNotify(resetOrderTypeIfNowEmpty(order, items), true);
}

void CartEditor::updateItemQuantity(
    const QString &itemId, double quantity, bool isSplitPayment, bool cancelAlreadyRecorded)
{
    if (!m_book.currentOrder || m_book.currentOrder->voidApprovalPending)
        return;
    const Order order = *m_book.currentOrder;
    QList<OrderItem> items = order.items;
    const int index = indexOfLine(items, itemId);
    // An unknown id skips this branch and the next, so the order is stored again with its lines
    // unchanged.
    if (index >= 0 && quantity <= 0) {
        // Zero is a removal and must be journalled and announced like one,
        // or the sent quantity would stay deducted and on the peers' screens.
        removeItem(itemId, isSplitPayment, cancelAlreadyRecorded);
        // removeItem has already stored the result, and items still holds the removed line, so
        // going on would bring it back.
        return;
    }
    if (index >= 0) {
        OrderItem &line = items[index];
        // A free line stops at the units its points paid for.
        if (quantity > line.quantity)
            quantity = std::max(line.quantity, std::min(quantity, freeUnitsAllowed(items, line)));
        // The cap never lowers a line: holding 2 with a cap of 1, a request for 4 gives 2 and a
        // delta of 0.
        const double delta = quantity - line.quantity;
        // Lowering a sent line from 5 to 3 gives a delta of -2, so the line becomes 3 and 2 units
        // are cancelled. Raising it from 5 to 6 leaves it at 5 and adds a new line of 1.
        if (isSent(order, line) && delta < 0 && !isSplitPayment) {
            line.quantity = quantity;
            if (!cancelAlreadyRecorded)
                cancelSentQuantity(order, line, -delta, QStringLiteral("Ubah Qty"));
        } else if (isSent(order, line) && delta > 0) {
            // The sent quantity is already journalled, printed and deducted;
            // only the increase is new, so it goes into the current batch.
            items.append(extraUnitsOf(line, delta));
        } else {
            // Reached by unsent lines, by sent lines whose quantity did not change, and by sent
            // lines lowered in a split payment, which needs no cancel.
            line.quantity = quantity;
        }
    }
    storeAndNotify(resetOrderTypeIfNowEmpty(order, items), true);
}

void CartEditor::updateItemNotes(const QString &itemId, const std::optional<QString> &notes)
{
    if (!m_book.currentOrder || m_book.currentOrder->voidApprovalPending)
        return;
    QList<OrderItem> items = m_book.currentOrder->items;
    const int index = indexOfLine(items, itemId);
    if (index >= 0)
        items[index].notes = notes;
    storeAndNotify(m_book.currentOrder->copyWith({ .items = items }), false);
}

void CartEditor::setItemCommission(const QString &itemId, std::optional<qint64> commissionGroupId,
    const std::optional<QString> &commissionGroupName, std::optional<qint64> employeeId,
    const std::optional<QString> &employeeName, std::optional<double> commissionAmount,
    std::optional<double> commissionValue, const std::optional<QString> &commissionValueType)
{
    // Capturing by reference works because editLine runs the function before it returns and does
    // not keep it. Once an employee is set, plain taps no longer join the line.
    editLine(itemId, [&](const OrderItem &line) {
        return line.copyWith({ .commissionGroupId = commissionGroupId,
            .commissionGroupName = commissionGroupName,
            .commissionUserId = employeeId,
            .commissionUserName = employeeName,
            .commissionValueType = commissionValueType,
            .commissionValue = commissionValue,
            .commissionAmount = commissionAmount });
    });
}

void CartEditor::setItemPackageInfo(const QString &itemId, std::optional<double> packageDiscountShare,
    const std::optional<QString> &packageInstanceId, const std::optional<QString> &packageLabel)
{
    // The instance id ties lines together: those sharing it are removed as one, and each keeps its
    // price when its options change.
    editLine(itemId, [&](const OrderItem &line) {
        return line.copyWith({ .packageLabel = packageLabel,
            .packageInstanceId = packageInstanceId,
            .packageDiscountShare = packageDiscountShare });
    });
}

void CartEditor::editLine(const QString &itemId, const std::function<OrderItem(const OrderItem &)> &edit)
{
    if (!m_book.currentOrder)
        return;
    QList<OrderItem> items = m_book.currentOrder->items;
    const int index = indexOfLine(items, itemId);
    if (index < 0)
        return;
    // The function gets the old line and returns a complete new one, so it must carry over the id
    // and whatever else should stay.
    items[index] = edit(items.at(index));
    storeAndNotify(m_book.currentOrder->copyWith({ .items = items }), false);
}

void CartEditor::setCustomer(const std::optional<QString> &customerId, const std::optional<QString> &customerName)
{
    if (!m_book.currentOrder)
        return;
    // A name without an id is enough to count as a customer, but an empty name is not.
    const bool given = customerId.has_value() || (customerName && !customerName->isEmpty());
    // Only these two types follow the customer; an order of another type keeps it whether a
    // customer is set or cleared.
    QString type = m_book.currentOrder->orderType;
    if (given && type == OrderTypes::Lainnya)
        type = OrderTypes::Member;
    else if (!given && type == OrderTypes::Member)
        type = OrderTypes::Lainnya;
    storeAndNotify(m_book.currentOrder->copyWith({ .orderType = type,
                       .customerId = customerId,
                       .customerName = customerName,
                       .taxEnabled = m_book.taxAppliesTo(type) }),
        false);
}

void CartEditor::setDeliveryPriceOverrides(const std::optional<QHash<QString, double>> &overrides)
{
    // Done before the test for an open order, so the prices also reach products added later,
    // through withDeliveryPrice.
    m_book.setDeliveryPrices(overrides);
    if (!m_book.currentOrder)
        return;
    QList<OrderItem> items = m_book.currentOrder->items;
    // Without overrides, lines already in the cart keep the prices they have.
    if (overrides) {
        // Only a catalogue price gives way to the service's price; a price
        // set on purpose (a free unit, a package's share) stays.
        for (OrderItem &item : items) {
            if (!item.priceIsFinal && overrides->contains(item.product.id))
                item = item.copyWith(
                    { .product = item.product.copyWith({ .price = overrides->value(item.product.id) }) });
        }
    }
    storeAndNotify(m_book.currentOrder->copyWith({ .items = items }), false);
}

// The value replaces an earlier one and is not added to it. Without an open order the call does
// nothing.
void CartEditor::setFreeProductRedemptionPoints(int points)
{
    if (m_book.currentOrder)
        storeAndNotify(m_book.currentOrder->copyWith({ .pendingFreeProductPoints = points }), false);
}

void CartEditor::setPaymentRedeemRule(const std::optional<QString> &ruleId)
{
    if (m_book.currentOrder)
        storeAndNotify(m_book.currentOrder->copyWith({ .pendingRedeemRuleId = ruleId }), false);
}

// From here on, adding, replacing, removing, and changing quantities or notes return at once. No
// method of this class lifts the mark again.
void CartEditor::markCurrentOrderVoidApprovalPending()
{
    if (m_book.currentOrder)
        storeAndNotify(m_book.currentOrder->copyWith({ .voidApprovalPending = true }), false);
}
