/*
 * Builds the payloads of order events and applies a peer's events to this till's journal. An
 * incoming payload is first read into plain structs, where types and bounds are checked without
 * touching the store; only then is the catalogue or the journal line consulted, and the journal is
 * written last, in a single call per event. An event that fails any of the checks therefore leaves
 * the journal as it was. The readers have three outcomes: an error, a success with nothing to
 * apply, and a value. Errors and standard exceptions from applying end in apply(), as log lines.
 */
#include "p2p/p2p_event_processor.h"

#include "store/sales/order_revision_service.h"
#include "store/sync/peer_sync_store.h"
#include "utils/log.h"

#include <cmath>
#include <limits>

namespace {

// Tolerance for quantities summed in floating point (1.1 + 2.2 against 3.3).
constexpr double kQuantityTolerance = 1e-9;

// A success that holds nothing. Callers test the two levels apart: `!result` is an error to pass
// on, `!*result` a missing value.
template <typename T> Result<std::optional<T>> absent()
{
    return std::optional<T>();
}

// T has to be named at each call, since the reason text gives the compiler nothing to deduce it
// from.
template <typename T> Result<T> refused(const QString &reason)
{
    return Result<T>::failure(reason);
}

// The pointer leads into `object` and is good only while that object lives unchanged.
const OrderedJson *payloadMember(const OrderedJson &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// Absent and null read as nothing; any other type than text fails the event.
Result<std::optional<QString>> textAt(const OrderedJson &object, const char *key)
{
    const OrderedJson *value = payloadMember(object, key);
    if (!value)
        return absent<QString>();
    if (!value->is_string())
        return refused<std::optional<QString>>(QStringLiteral("\"%1\" bukan teks").arg(QLatin1String(key)));
    return std::optional<QString>(JsonUtil::fromStd(value->get<std::string>()));
}

// Missing and null read as nothing, as in textAt; a number sent as text is an error, not
// converted.
Result<std::optional<double>> numberAt(const OrderedJson &object, const char *key)
{
    const OrderedJson *value = payloadMember(object, key);
    if (!value)
        return absent<double>();
    if (!value->is_number())
        return refused<std::optional<double>>(QStringLiteral("\"%1\" bukan angka").arg(QLatin1String(key)));
    const double number = value->get<double>();
    // NaN compares false with everything, so it would slip through the "below 0 or above the
    // bound" tests of the callers; it has to stop here.
    if (!std::isfinite(number))
        return refused<std::optional<double>>(QStringLiteral("\"%1\" tidak terhingga").arg(QLatin1String(key)));
    return std::optional<double>(number);
}

// Judges the value, not how it was written: 2.0 is read as 2, while 2.5 is refused.
Result<std::optional<int>> wholeAt(const OrderedJson &object, const char *key)
{
    auto number = numberAt(object, key);
    // Two cases leave here: a missing number stays a success with nothing, and a failed read keeps
    // its own message.
    if (!number || !*number)
        return number ? absent<int>() : Result<std::optional<int>>(number.error());
    const double value = **number;
    // The range has to be tested before the cast below, because converting a double that does not
    // fit an int is undefined behaviour. 3000000000 is whole but is refused here.
    if (value != std::trunc(value) || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        return refused<std::optional<int>>(QStringLiteral("\"%1\" bukan bilangan bulat").arg(QLatin1String(key)));
    return std::optional<int>(static_cast<int>(value));
}

// Unlike the other readers, a missing key gives an empty list and not nothing, so a success always
// holds a list; addedLine relies on that when it unwraps the result without a test.
Result<std::optional<QList<SelectedModifier>>> modifiersAt(const OrderedJson &line)
{
    const OrderedJson *value = payloadMember(line, "modifiers");
    if (!value)
        return std::optional<QList<SelectedModifier>>(QList<SelectedModifier>());
    if (!value->is_array())
        return refused<std::optional<QList<SelectedModifier>>>(QStringLiteral("\"modifiers\" bukan daftar"));
    // Checked before the loop, so an oversized list is refused without reading its elements.
    if (value->size() > static_cast<size_t>(P2PEventProcessor::kMaxModifiers))
        return refused<std::optional<QList<SelectedModifier>>>(
            QStringLiteral("lebih dari %1 modifier dalam satu item").arg(P2PEventProcessor::kMaxModifiers));
    QList<SelectedModifier> modifiers;
    for (const OrderedJson &element : *value) {
        if (!element.is_object())
            return refused<std::optional<QList<SelectedModifier>>>(QStringLiteral("modifier bukan objek"));
        auto id = textAt(element, "id");
        auto name = textAt(element, "name");
        auto price = numberAt(element, "price");
        // Relies on errorMessage() being empty for a read that succeeded. Past this loop all three
        // results may be dereferenced; when several failed, the first in this order is reported.
        for (const QString *error : { &id.errorMessage(), &name.errorMessage(), &price.errorMessage() }) {
            if (!error->isEmpty())
                return refused<std::optional<QList<SelectedModifier>>>(*error);
        }
        // A missing price counts as 0, which is allowed; the upper bound itself is not.
        if (price->value_or(0) < 0 || price->value_or(0) >= P2PEventProcessor::kMaxPrice)
            return refused<std::optional<QList<SelectedModifier>>>(QStringLiteral("harga modifier di luar batas"));
        modifiers.append(SelectedModifier { id->value_or(QString()), name->value_or(QString()), price->value_or(0) });
    }
    return std::optional<QList<SelectedModifier>>(modifiers);
}

// One element of "items" into `line`; false when it names no product. (An
// optional line returned through Result trips GCC's uninitialised-use check
// at -O1 in some batches.)
Result<bool> addedLine(const OrderedJson &element, P2PEventProcessor::AddedLine &line)
{
    if (!element.is_object())
        return refused<bool>(QStringLiteral("elemen \"items\" bukan objek"));
    auto productId = textAt(element, "productId");
    if (!productId)
        return productId.error();
    // Decided before the other fields are read, so an element without a product id is passed over
    // even if its price is text; with a product id, the same price fails the whole event.
    if (!*productId)
        return false;
    auto itemId = textAt(element, "itemId");
    auto productName = textAt(element, "productName");
    auto notes = textAt(element, "notes");
    auto batchCashier = textAt(element, "batchCashierName");
    auto price = numberAt(element, "price");
    auto quantity = numberAt(element, "quantity");
    auto batch = wholeAt(element, "batchNumber");
    auto modifiers = modifiersAt(element);
    for (const QString *error :
        { &itemId.errorMessage(), &productName.errorMessage(), &notes.errorMessage(), &batchCashier.errorMessage(),
            &price.errorMessage(), &quantity.errorMessage(), &batch.errorMessage(), &modifiers.errorMessage() }) {
        if (!error->isEmpty())
            return refused<bool>(*error);
    }
    // A missing price passes and stays empty, which later means the catalogue's price.
    if (*price && (**price < 0 || **price >= P2PEventProcessor::kMaxPrice))
        return refused<bool>(QStringLiteral("harga di luar batas"));
    // Here the upper bound is included, unlike the price's. A missing quantity passes and becomes
    // 1 below.
    if (*quantity && (**quantity <= 0 || **quantity > P2PEventProcessor::kMaxQuantity))
        return refused<bool>(
            QStringLiteral("jumlah harus lebih dari 0 dan paling banyak %1").arg(P2PEventProcessor::kMaxQuantity));

    // Reached only when every field has passed, so a refusal leaves the caller's line untouched.
    line = {};
    line.productId = **productId;
    line.itemId = itemId->value_or(line.productId);
    line.productName = *productName;
    line.price = *price;
    line.quantity = quantity->value_or(1);
    line.notes = *notes;
    line.modifiers = **modifiers;
    line.batchNumber = batch->value_or(1);
    line.batchCashierName = *batchCashier;
    return true;
}

QString eventName(const P2PEvent &event)
{
    return event.id + QStringLiteral(" (") + event.eventType + QStringLiteral(")");
}

} // namespace

// Both are kept as references, so the journal and the store must outlive the processor.
P2PEventProcessor::P2PEventProcessor(OrderRevisionService &journal, PeerSyncStore &store)
    : m_journal(journal), m_store(store)
{ }

// The keys must match those that readItemAdded and addedLine look up: a renamed optional key would
// not fail there but quietly read as missing. The order of the assignments is the order of the
// keys in the payload.
OrderedJson P2PEventProcessor::buildItemAddedPayload(
    const QString &cashierName, const QList<OrderItem> &items, const QString &orderId)
{
    OrderedJson list = OrderedJson::array();
    for (const OrderItem &item : items) {
        OrderedJson modifiers = OrderedJson::array();
        for (const SelectedModifier &modifier : item.modifiers) {
            OrderedJson chosen = OrderedJson::object();
            chosen["id"] = JsonUtil::toStd(modifier.id);
            chosen["name"] = JsonUtil::toStd(modifier.name);
            chosen["price"] = modifier.price;
            modifiers.push_back(std::move(chosen));
        }
        OrderedJson line = OrderedJson::object();
        line["itemId"] = JsonUtil::toStd(item.id);
        line["productId"] = JsonUtil::toStd(item.product.id);
        line["productName"] = JsonUtil::toStd(item.product.name);
        line["price"] = item.product.price;
        line["quantity"] = item.quantity;
        line["notes"] = JsonUtil::textOrNull(item.notes);
        line["modifiers"] = std::move(modifiers);
        line["batchNumber"] = item.batchNumber;
        line["batchCashierName"] = JsonUtil::textOrNull(item.batchCashierName);
        list.push_back(std::move(line));
    }
    OrderedJson payload = OrderedJson::object();
    payload["orderId"] = JsonUtil::toStd(orderId);
    // Only a null name is sent as null, which the reader takes as missing; an empty but non-null
    // name is sent as "".
    payload["cashierName"] = cashierName.isNull() ? OrderedJson(nullptr) : OrderedJson(JsonUtil::toStd(cashierName));
    payload["items"] = std::move(list);
    return payload;
}

OrderedJson P2PEventProcessor::buildItemVoidedPayload(const QStringList &extraIds, const QString &itemId,
    const QString &orderId, const QString &reason, double cancelledQty)
{
    // An id may stand here several times, once for each time the option was chosen;
    // applyItemVoided counts the repeats, so they must not be merged.
    OrderedJson extras = OrderedJson::array();
    for (const QString &id : extraIds)
        extras.push_back(JsonUtil::toStd(id));
    OrderedJson payload = OrderedJson::object();
    payload["orderId"] = JsonUtil::toStd(orderId);
    payload["itemId"] = JsonUtil::toStd(itemId);
    payload["cancelledQty"] = cancelledQty;
    payload["reason"] = JsonUtil::toStd(reason);
    payload["extraIds"] = std::move(extras);
    return payload;
}

// Works on the payload alone. Of three elements, one without a product id is dropped and two lines
// remain; if one of those two has quantity 0, the whole event is refused.
Result<std::optional<P2PEventProcessor::ItemsAdded>> P2PEventProcessor::readItemAdded(const OrderedJson &payload)
{
    if (!payload.is_object())
        return refused<std::optional<ItemsAdded>>(QStringLiteral("payload bukan objek"));
    auto orderId = textAt(payload, "orderId");
    auto cashierName = textAt(payload, "cashierName");
    if (!orderId)
        return orderId.error();
    if (!cashierName)
        return cashierName.error();
    const OrderedJson *items = payloadMember(payload, "items");
    // A wrong type is an error even when the order id is missing, since this test comes before the
    // one for missing keys.
    if (items && !items->is_array())
        return refused<std::optional<ItemsAdded>>(QStringLiteral("\"items\" bukan daftar"));
    if (!*orderId || !items || items->empty())
        return absent<ItemsAdded>();
    if (items->size() > static_cast<size_t>(kMaxItems))
        return refused<std::optional<ItemsAdded>>(QStringLiteral("lebih dari %1 item").arg(kMaxItems));

    ItemsAdded added { **orderId, *cashierName, {} };
    for (const OrderedJson &element : *items) {
        AddedLine line;
        auto named = addedLine(element, line);
        if (!named)
            return named.error();
        if (*named)
            added.lines.append(std::move(line));
    }
    // Every element may have lacked a product id; that counts as nothing to apply, so a returned
    // value has at least one line.
    if (added.lines.isEmpty())
        return absent<ItemsAdded>();
    return std::optional<ItemsAdded>(added);
}

// Type errors are looked for before missing keys, so a payload with a numeric reason fails even if
// it has no order id. The reason is only checked for its type and not carried into the result.
Result<std::optional<P2PEventProcessor::ItemVoided>> P2PEventProcessor::readItemVoided(const OrderedJson &payload)
{
    if (!payload.is_object())
        return refused<std::optional<ItemVoided>>(QStringLiteral("payload bukan objek"));
    auto orderId = textAt(payload, "orderId");
    auto itemId = textAt(payload, "itemId");
    auto quantity = numberAt(payload, "cancelledQty");
    auto reason = textAt(payload, "reason");
    for (const QString *error :
        { &orderId.errorMessage(), &itemId.errorMessage(), &quantity.errorMessage(), &reason.errorMessage() }) {
        if (!error->isEmpty())
            return refused<std::optional<ItemVoided>>(*error);
    }
    const OrderedJson *extras = payloadMember(payload, "extraIds");
    if (extras && !extras->is_array())
        return refused<std::optional<ItemVoided>>(QStringLiteral("\"extraIds\" bukan daftar"));
    if (extras && extras->size() > static_cast<size_t>(kMaxExtraIds))
        return refused<std::optional<ItemVoided>>(QStringLiteral("lebih dari %1 extraIds").arg(kMaxExtraIds));
    if (!*orderId || !*itemId || !*quantity)
        return absent<ItemVoided>();
    // Only the lower bound can be judged here; the upper one is what remains of the line, which
    // applyItemVoided reads from the journal.
    if (**quantity <= 0)
        return refused<std::optional<ItemVoided>>(QStringLiteral("cancelledQty harus lebih dari 0"));

    ItemVoided voided { **orderId, **itemId, **quantity, {} };
    if (extras) {
        // An element that is not text is kept as its JSON text instead of failing the read;
        // applyItemVoided then compares it with the line's options like any other id.
        for (const OrderedJson &id : *extras)
            voided.extraIds.append(
                id.is_string() ? JsonUtil::fromStd(id.get<std::string>()) : JsonUtil::dumpString(id));
    }
    return std::optional<ItemVoided>(voided);
}

// The caller gets no sign of whether the event was applied, skipped or refused; only the log
// tells.
void P2PEventProcessor::apply(const P2PEvent &event)
{
    Result<void> applied;
    // A standard exception thrown while applying becomes an ordinary failure, so it is logged with
    // its payload like a refusal and does not reach the caller.
    try {
        if (event.eventType == QLatin1String("item_added")) {
            applied = applyItemAdded(event.payload);
        } else if (event.eventType == QLatin1String("item_voided")) {
            applied = applyItemVoided(event.payload);
        } else {
            QIV_DEBUG("P2PEventProcessor")
                << "Tipe event belum didukung: " + event.eventType + " (dilewati, bukan error).";
            // Leaves before the warnings below, so an unsupported type is not reported as a
            // failure and its payload is not logged.
            return;
        }
    } catch (const std::exception &error) {
        applied = Result<void>::failure(QString::fromUtf8(error.what()));
    }
    if (applied)
        return;
    QIV_WARN("P2PEventProcessor") << "Gagal terapkan event " + eventName(event) + ": " + applied.errorMessage();
    // What a stack trace would give elsewhere: the payload that failed.
    QIV_WARN("P2PEventProcessor") << "Payload event " + event.id + ": " + JsonUtil::dumpForLog(event.payload);
}

// All lines are resolved against the catalogue before the one journal call, so a single unknown
// product among ten keeps the other nine out as well.
Result<void> P2PEventProcessor::applyItemAdded(const OrderedJson &payload)
{
    auto read = readItemAdded(payload);
    if (!read)
        return read.error();
    if (!*read)
        return {};
    const ItemsAdded &added = **read;
    QList<OrderItem> items;
    for (const AddedLine &line : added.lines) {
        // The journal needs each line's category; a product this till's
        // catalogue lacks (or whose category it lacks) fails the event here
        // rather than being journalled without one.
        const std::optional<Product> product = lookupProduct(line.productId);
        if (!product)
            return Result<void>::failure(
                QStringLiteral("Produk %1 tidak ada di katalog device ini").arg(line.productId));
        if (product->categoryName.value_or(QString()).isEmpty())
            return Result<void>::failure(QStringLiteral("Produk %1 tanpa kategori").arg(line.productId));
        // The catalogue supplies the product, and a price from the sender replaces its price: with
        // 15000 in the catalogue and 12000 in the payload the line is written at 12000, without a
        // price at 15000. A sent price of 0 also replaces it, as the test is for presence.
        OrderItem item(line.itemId, line.price ? product->copyWith({ .price = *line.price }) : *product, line.quantity,
            line.notes, line.modifiers);
        item.batchNumber = line.batchNumber;
        item.batchCashierName = line.batchCashierName;
        items.append(item);
    }
    // The sender's till took their stock; a later void gives none back here.
    const Result<void> written = m_journal.addItemsToOrder(
        added.orderId, items, added.cashierName.value_or(QString()), OrderRevisionService::Stock::TakenElsewhere);
    if (!written)
        return written;
    QIV_DEBUG("P2PEventProcessor")
        << QStringLiteral("item_added diterapkan ke order %1 (%2 item).").arg(added.orderId).arg(items.size());
    return {};
}

// The payload's claims are held against the journal's own line, in order: it exists, belongs to
// the named order, has enough left and carried the named options. Only then is anything cancelled.
Result<void> P2PEventProcessor::applyItemVoided(const OrderedJson &payload)
{
    auto read = readItemVoided(payload);
    if (!read)
        return read.error();
    if (!*read)
        return {};
    const ItemVoided &voided = **read;
    auto line = m_store.journalLine(voided.itemId);
    if (!line)
        return line.error();
    if (!*line)
        return Result<void>::failure(QStringLiteral("Item tidak ditemukan"));
    // The line was found by its item id alone, so without this test a void naming one order could
    // cancel a line of another.
    if ((*line)->orderId != voided.orderId)
        return Result<void>::failure(QStringLiteral("Item bukan milik order %1").arg(voided.orderId));
    // In doubles 1.1 + 2.2 comes out slightly above 3.3, and voiding that sum from a line with 3.3
    // left must pass; voiding 3.4 is still refused.
    if (voided.cancelledQty > (*line)->remaining + kQuantityTolerance)
        return Result<void>::failure(
            QStringLiteral("cancelledQty %1 melebihi sisa %2").arg(voided.cancelledQty).arg((*line)->remaining));
    // Options give stock back only as the line carried them, each as often
    // as it was chosen.
    QStringList extraIds;
    // No recorded list differs from an empty one. Without a list the sent ids are ignored and the
    // void goes on; with an empty list any sent id refuses the void.
    if (!(*line)->extraIds) {
        if (!voided.extraIds.isEmpty())
            QIV_DEBUG("P2PEventProcessor")
                << "Item " + voided.itemId + " tercatat tanpa daftar opsi; stok opsi tidak dikembalikan.";
    } else {
        // A copy that is used up as ids match, since removeOne takes out one entry at a time. For
        // a line with A, A, B the ids A, A pass, while B, B fails at the second B.
        QStringList onLine = *(*line)->extraIds;
        for (const QString &id : voided.extraIds) {
            if (!onLine.removeOne(id))
                return Result<void>::failure(QStringLiteral("extraIds %1 bukan opsi item %2").arg(id, voided.itemId));
        }
        extraIds = voided.extraIds;
    }
    const Result<void> cancelled = m_journal.cancelItem(voided.orderId, voided.itemId, extraIds, voided.cancelledQty);
    if (!cancelled)
        return cancelled;
    QIV_DEBUG("P2PEventProcessor") << "item_voided diterapkan ke order " + voided.orderId + ", item " + voided.itemId
            + ".";
    return {};
}

// A failed lookup and an unknown product look the same to applyItemAdded, which reports both as
// missing from the catalogue; the warning logged here is what tells them apart.
std::optional<Product> P2PEventProcessor::lookupProduct(const QString &productId)
{
    auto found = m_store.product(productId);
    if (!found) {
        QIV_WARN("P2PEventProcessor") << "Gagal lookup produk " + productId + ": " + found.errorMessage();
        return std::nullopt;
    }
    return *found;
}
