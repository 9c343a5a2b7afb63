/*
 * Turns the lines and payments of a sale into JSON text and back. Encoding builds one object per
 * entry, its main keys in a fixed order, and dumps the array. Decoding parses the text and
 * converts it element by element through a Result; the first element that fails empties the whole
 * list and is logged with the sale's id. Lines are read leniently, with second spellings for some
 * keys and numbers accepted as text, while a payment fails on a text field or amount of the wrong
 * type.
 */
#include "models/transaction_json.h"

#include "models/payment_method_names.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <exception>

namespace {

// Goes by the type the variant holds, so a whole 2 is written as 2 and a double as 2.0, and
// jsonToVariant reads each back as the same kind. Maps and lists recurse.
OrderedJson variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap: {
        OrderedJson object = OrderedJson::object();
        // QVariantMap is sorted by key, so a nested object comes out in key order, whatever order
        // it was read in.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = variantToJson(it.value());
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        OrderedJson array = OrderedJson::array();
        for (const QVariant &entry : value.toList())
            array.push_back(variantToJson(entry));
        return array;
    }
    default:
        // An invalid or null variant becomes JSON null. Any other type not listed above is written
        // as the text QVariant makes of it.
        if (!value.isValid() || value.isNull())
            return nullptr;
        return value.toString().toStdString();
    }
}

// The counterpart of variantToJson, used for the options of a line, whose keys are not fixed.
QVariant jsonToVariant(const OrderedJson &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Has to come before is_number, which holds for integers too; otherwise 3 would turn into the
    // double 3.0 and be written back that way.
    if (value.is_number_integer())
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return map;
    }
    if (value.is_array()) {
        QVariantList list;
        for (const auto &entry : value)
            list.append(jsonToVariant(entry));
        return list;
    }
    // JSON null becomes an invalid variant, which variantToJson writes as null again.
    return QVariant();
}

// An option is written as "id", "name", "price" in that order; anything else
// a downloaded row carried follows, so a rewrite keeps it.
OrderedJson extraToJson(const QVariantMap &extra)
{
    OrderedJson object = OrderedJson::object();
    // Tests for the key and not for a value: an "id" holding null is written as null, while a
    // missing one stays missing.
    for (const char *key : { "id", "name" }) {
        if (extra.contains(QLatin1String(key)))
            object[key] = variantToJson(extra.value(QLatin1String(key)));
    }
    if (extra.contains(QStringLiteral("price"))) {
        bool ok = false;
        const double price = extra.value(QStringLiteral("price")).toDouble(&ok);
        // The price is written as a double wherever it converts: an integer 5000 gives 5000.0 and
        // the text "1.5" gives 1.5. A price that does not convert, null included, keeps its own
        // form.
        object["price"] = ok ? OrderedJson(price) : variantToJson(extra.value(QStringLiteral("price")));
    }
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        const QString &key = it.key();
        // The three keys above are already written; without this test the raw price would
        // overwrite the converted one.
        if (key != QLatin1String("id") && key != QLatin1String("name") && key != QLatin1String("price"))
            object[key.toStdString()] = variantToJson(it.value());
    }
    return object;
}

// Every line gets the first six keys, productId and notes passing through textOrNull when unset.
// The later keys are written only when the line has them, under the first spelling that
// itemFromJson looks for.
OrderedJson itemToJson(const TransactionItem &item)
{
    OrderedJson object = OrderedJson::object();
    object["productId"] = JsonUtil::textOrNull(item.productId);
    object["productName"] = item.productName.toStdString();
    object["quantity"] = item.quantity;
    object["price"] = item.price;
    object["total"] = item.total;
    object["notes"] = JsonUtil::textOrNull(item.notes);
    // An empty list is treated like an absent one, so a line read with "extras": [] is written
    // without the key.
    if (item.extras && !item.extras->isEmpty()) {
        OrderedJson extras = OrderedJson::array();
        for (const QVariantMap &extra : *item.extras)
            extras.push_back(extraToJson(extra));
        object["extras"] = std::move(extras);
    }
    // An empty employee name counts as absent, as does an empty batch cashier name below; the
    // other optional texts are written even when empty.
    if (item.commissionEmployee && !item.commissionEmployee->isEmpty())
        object["commissionEmployee"] = item.commissionEmployee->toStdString();
    if (item.commissionGroupId)
        object["commissionGroupId"] = *item.commissionGroupId;
    if (item.commissionGroupName)
        object["commissionGroupName"] = item.commissionGroupName->toStdString();
    if (item.commissionUserId)
        object["commissionUserId"] = *item.commissionUserId;
    if (item.commissionValueType)
        object["commissionValueType"] = item.commissionValueType->toStdString();
    if (item.commissionValue)
        object["commissionValue"] = *item.commissionValue;
    if (item.commissionAmount)
        object["commissionAmount"] = *item.commissionAmount;
    if (item.batchNumber)
        object["batchNumber"] = *item.batchNumber;
    if (item.batchCashierName && !item.batchCashierName->isEmpty())
        object["batchCashierName"] = item.batchCashierName->toStdString();
    // The text the time was read from goes along, so that microseconds QDateTime cannot hold get
    // into the output again.
    if (item.batchCreatedAt)
        object["batchCreatedAt"]
            = TransactionJson::isoText(*item.batchCreatedAt, item.batchCreatedAtText).toStdString();
    if (item.packageLabel)
        object["packageLabel"] = item.packageLabel->toStdString();
    if (item.packageInstanceId)
        object["packageInstanceId"] = item.packageInstanceId->toStdString();
    if (item.packageDiscountShare)
        object["packageDiscountShare"] = *item.packageDiscountShare;
    if (item.promoDiscountShare)
        object["promoDiscountShare"] = *item.promoDiscountShare;
    return object;
}

// The first of the two keys that holds a value; null counts as absent.
const OrderedJson *pick(const OrderedJson &object, const char *key, const char *fallbackKey = nullptr)
{
    // The result points into `object` and is valid only as long as that object lives unchanged.
    // With "price" null and "unit_price" 5, the lookup moves on to the fallback and finds 5.
    auto it = object.find(key);
    if (it != object.end() && !it->is_null())
        return &*it;
    if (fallbackKey) {
        it = object.find(fallbackKey);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

// Any value that is not a string is taken as its JSON text, so a product id stored as the number
// 12 reads as "12". Only a null pointer, pick's answer for absent or null, gives nothing.
std::optional<QString> textForm(const OrderedJson *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return JsonUtil::dumpString(*value);
}

// A number as it stands, a text parsed (the fallback when it does not
// parse), anything else the fallback.
double lenientNumber(const OrderedJson *value, double fallback)
{
    if (!value)
        return fallback;
    if (value->is_number())
        return value->get<double>();
    // For a quantity, whose fallback is 1, the text "2.5" gives 2.5 and "abc" gives 1.
    if (value->is_string())
        return JsonUtil::toNumber(*value).value_or(fallback);
    return fallback;
}

// An integer as it stands; any other value only when its text is a whole
// number, so 2.0 gives nothing rather than a guess.
std::optional<qint64> lenientInteger(const OrderedJson *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    // The text " 7 " is trimmed and gives 7. A double arrives here as its JSON text, and
    // toLongLong refuses "2.0" because of the point.
    bool ok = false;
    const qint64 parsed = textForm(value)->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// Names a value's kind for the zero price log line. Integers are tested first because is_number
// accepts them as well.
const char *typeName(const OrderedJson &value)
{
    if (value.is_number_integer())
        return "int";
    if (value.is_number())
        return "double";
    if (value.is_string())
        return "String";
    if (value.is_boolean())
        return "bool";
    return value.type_name();
}

// Only an element that is not an object is a failure. Inside an object, a missing or odd field
// falls back to a default or stays unset, so one bad field does not cost the sale its lines.
Result<TransactionItem> itemFromJson(const OrderedJson &object)
{
    if (!object.is_object())
        return Result<TransactionItem>::failure(
            QStringLiteral("item is not an object: %1").arg(JsonUtil::dumpForLog(object)));
    TransactionItem item;
    item.productName = textForm(pick(object, "productName", "product_name")).value_or(QString());
    item.productId = textForm(pick(object, "productId", "product_id"));

    const OrderedJson *rawPrice = pick(object, "price", "unit_price");
    item.price = lenientNumber(rawPrice, 0);
    // Logs a price that was given but reads as 0, be it a real 0 or text that does not parse; an
    // absent price passes silently. rawPrice is not null here, so textForm returns a value to
    // dereference. SaleJsonScanner declines texts that cause a log line, so a change to this
    // condition concerns it too.
    if (rawPrice && item.price == 0) {
        QIV_DEBUG("TransactionDao") << QStringLiteral("price=0 for item \"%1\", raw price value: %2 (%3)")
                                           .arg(item.productName, *textForm(rawPrice),
                                               QLatin1String(typeName(*rawPrice)));
    }
    // A line without a quantity counts as one unit. A missing total reads as 0 and is not worked
    // out from price and quantity.
    item.quantity = lenientNumber(pick(object, "quantity"), 1);
    item.total = lenientNumber(pick(object, "total"), 0);
    item.notes = textForm(pick(object, "notes"));
    item.commissionEmployee = textForm(pick(object, "commissionEmployee"));
    item.batchCashierName = textForm(pick(object, "batchCashierName"));
    item.commissionGroupName = textForm(pick(object, "commissionGroupName"));
    item.commissionValueType = textForm(pick(object, "commissionValueType"));

    // Extras of another type leave the field unset, whereas an empty array gives a list that is
    // set but empty.
    if (const OrderedJson *extras = pick(object, "extras"); extras && extras->is_array()) {
        QList<QVariantMap> list;
        // An entry that is not an object still takes its place, as an empty map, so the list stays
        // as long as the array.
        for (const auto &entry : *extras)
            list.append(entry.is_object() ? jsonToVariant(entry).toMap() : QVariantMap());
        item.extras = list;
    }

    if (const auto batch = lenientInteger(pick(object, "batchNumber")))
        item.batchNumber = int(*batch);
    item.commissionGroupId = lenientInteger(pick(object, "commissionGroupId"));
    item.commissionUserId = lenientInteger(pick(object, "commissionUserId"));
    // A time that does not parse leaves both batch time fields unset. The text is kept only beside
    // a valid time, and only when it has microseconds to preserve.
    if (const auto batchTime = textForm(pick(object, "batchCreatedAt"))) {
        const QDateTime parsed = IsoTime::parse(*batchTime);
        if (parsed.isValid())
            item.batchCreatedAt = parsed;
        if (parsed.isValid() && IsoTime::hasMicroseconds(*batchTime))
            item.batchCreatedAtText = *batchTime;
    }
    // lenientNumber turns a missing key into 0, so after decoding both commission figures are set,
    // and encoding the line again writes them.
    item.commissionValue = lenientNumber(pick(object, "commissionValue"), 0);
    item.commissionAmount = lenientNumber(pick(object, "commissionAmount"), 0);
    // Both spellings are read, but itemToJson writes just the first, so storing the line again
    // settles on one form.
    item.packageLabel = textForm(pick(object, "packageLabel", "package_label"));
    item.packageInstanceId = textForm(pick(object, "packageInstanceId", "package_instance_id"));
    // Testing the key first keeps an absent share unset, unlike the commission figures above. A
    // share that is present but not a number becomes 0.
    if (const OrderedJson *share = pick(object, "packageDiscountShare", "package_discount_share"))
        item.packageDiscountShare = lenientNumber(share, 0);
    if (const OrderedJson *share = pick(object, "promoDiscountShare"))
        item.promoDiscountShare = lenientNumber(share, 0);
    return item;
}

// Stricter than itemFromJson: a text field that is not a string, or an amount that is not a
// number, fails the payment, and decodePayments then returns no payments for the sale. Absent or
// null fields are accepted.
Result<Payment> paymentFromJson(const OrderedJson &object)
{
    if (!object.is_object())
        return Result<Payment>::failure(QStringLiteral("payment is not an object"));
    // Returns false only for a value of the wrong type. An absent or null key returns true and
    // leaves `out` unset, so the checks below stop at the first wrong field.
    auto optionalString = [&](const char *key, std::optional<QString> &out) {
        const OrderedJson *value = pick(object, key);
        if (!value)
            return true;
        if (!value->is_string())
            return false;
        out = QString::fromStdString(value->get<std::string>());
        return true;
    };
    std::optional<QString> method;
    std::optional<QString> reference;
    std::optional<QString> label;
    if (!optionalString("method", method) || !optionalString("reference", reference)
        || !optionalString("methodLabel", label))
        return Result<Payment>::failure(QStringLiteral("payment text field has the wrong type"));
    // Stays 0 when the payment has no amount or a null one.
    double amount = 0;
    if (const OrderedJson *value = pick(object, "amount")) {
        if (!value->is_number())
            return Result<Payment>::failure(QStringLiteral("payment amount is not a number"));
        amount = value->get<double>();
    }
    // A raw method key stored as the label ("qris_3") is not a label.
    if (label && PaymentMethodNames::rawKey(*label))
        label.reset();
    // A payment without a method counts as cash; an empty method text is kept as it is.
    Payment payment(method.value_or(QStringLiteral("cash")), amount, reference, label);
    // Added keys: a value that is not a number is not known, and does not
    // cost the sale its payments.
    if (const OrderedJson *applied = pick(object, "applied_amount"); applied && applied->is_number())
        payment.appliedAmount = applied->get<double>();
    if (const OrderedJson *change = pick(object, "change_amount"); change && change->is_number())
        payment.changeAmount = change->get<double>();
    return payment;
}

// Unset or empty text stands for an empty list and is no error.
Result<OrderedJson> parseArray(const std::optional<QString> &text)
{
    const QString source = (!text || text->isEmpty()) ? QStringLiteral("[]") : *text;
    auto parsed = JsonUtil::parse(source);
    if (!parsed)
        return parsed;
    // Valid JSON such as {"a": 1} has to be refused here, because the loop in decodeArray would
    // otherwise run over the object's values as if they were elements.
    if (!parsed->is_array())
        return Result<OrderedJson>::failure(QStringLiteral("not a JSON array"));
    return parsed;
}

// Reads every element up to the first that does not read; that one's reason
// goes to `error` and the caller drops the list.
template <typename T>
QList<T> decodeArray(const std::optional<QString> &text, Result<T> (*fromJson)(const OrderedJson &), QString &error)
{
    QList<T> list;
    // The JSON library reports errors such as a wrong type by throwing. Catching them turns them
    // into an ordinary error text, so the callers have one way of failing to handle.
    try {
        const auto array = parseArray(text);
        if (!array) {
            error = array.errorMessage();
            return list;
        }
        for (const auto &element : *array) {
            auto entry = fromJson(element);
            if (!entry) {
                error = entry.errorMessage();
                // The entries read so far remain in the list, so a caller has to look at `error`
                // before using it.
                break;
            }
            list.append(std::move(entry).value());
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    return list;
}

} // namespace

// A time held as UTC is written through toUtcIso, any other through toLocalIso, so the text
// follows how the time is held.
QString TransactionJson::isoText(const QDateTime &time)
{
    return time.timeSpec() == Qt::UTC ? IsoTime::toUtcIso(time) : IsoTime::toLocalIso(time);
}

// `readFrom` is the text the time was parsed from, set only if that text carried microseconds.
QString TransactionJson::isoText(const QDateTime &time, const std::optional<QString> &readFrom)
{
    return IsoTime::keepMicroseconds(isoText(time), time, readFrom);
}

// An empty list is written as [], which decodeItems reads back as no lines and no error.
QString TransactionJson::encodeItems(const QList<TransactionItem> &items)
{
    OrderedJson array = OrderedJson::array();
    for (const TransactionItem &item : items)
        array.push_back(itemToJson(item));
    return JsonUtil::dumpString(array);
}

// Method, amount, reference and label are written for every payment. The applied amount and the
// change are left out when unknown, since a written 0 would read back as a known amount.
QString TransactionJson::encodePayments(const QList<Payment> &payments)
{
    OrderedJson array = OrderedJson::array();
    for (const Payment &payment : payments) {
        OrderedJson object = OrderedJson::object();
        object["method"] = payment.method.toStdString();
        object["amount"] = payment.amount;
        object["reference"] = JsonUtil::textOrNull(payment.reference);
        object["methodLabel"] = payment.methodLabel.toStdString();
        if (payment.appliedAmount)
            object["applied_amount"] = *payment.appliedAmount;
        if (payment.changeAmount)
            object["change_amount"] = *payment.changeAmount;
        array.push_back(std::move(object));
    }
    return JsonUtil::dumpString(array);
}

// Gives all the lines or none: a partly read list is dropped, so a sale never appears with just
// some of its lines. The transaction id serves only the log.
QList<TransactionItem> TransactionJson::decodeItems(const std::optional<QString> &text, const QString &transactionId)
{
    QString error;
    QList<TransactionItem> items = decodeArray(text, &itemFromJson, error);
    // An empty text is the sole sign of success, so every failure reason on the way here must be
    // non-empty.
    if (error.isEmpty())
        return items;
    QIV_DEBUG("TransactionDao._fromRow") << QStringLiteral("items parse error for tx %1: %2").arg(transactionId, error);
    QIV_DEBUG("TransactionDao._fromRow")
        << QStringLiteral("raw items string: %1").arg(JsonUtil::textForLog(text.value_or(QString())));
    return {};
}

// Works like decodeItems. An empty result can therefore mean an unpaid order as well as a text
// that did not read; only the log tells them apart.
QList<Payment> TransactionJson::decodePayments(const std::optional<QString> &text, const QString &transactionId)
{
    QString error;
    QList<Payment> payments = decodeArray(text, &paymentFromJson, error);
    if (error.isEmpty())
        return payments;
    // Only the reason is logged, without the raw text that decodeItems adds.
    QIV_DEBUG("TransactionDao._fromRow")
        << QStringLiteral("payments parse error for tx %1: %2").arg(transactionId, error);
    return {};
}
