#include "models/sale_json_scanner.h"

#include "models/payment_method_names.h"
#include "models/plain_json_reader.h"
#include "models/sale_json_cursor.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <forward_list>
#include <memory>
#include <string>

namespace {

using namespace sale_json;

// Reads `[ element, ... ]` to the end of the text, calling readElement for
// each; false as soon as anything does not read.
template <typename ReadElement> bool scanArray(SaleJsonCursor &cursor, ReadElement &&readElement)
{
    if (!cursor.take('['))
        return false;
    if (!cursor.take(']')) {
        do {
            if (!readElement())
                return false;
        } while (cursor.take(','));
        if (!cursor.take(']'))
            return false;
    }
    cursor.skipSpace();
    return cursor.atEnd();
}

// Reads `{ "key": value, ... }`, calling onMember(key, cursor) with the
// cursor before the value; onMember reads the value.
template <typename OnMember> bool scanObject(SaleJsonCursor &cursor, OnMember &&onMember)
{
    if (!cursor.take('{'))
        return false;
    if (cursor.take('}'))
        return true;
    ScannedValue key;
    do {
        if (!cursor.readString(key) || !cursor.take(':'))
            return false;
        if (!onMember(key.text))
            return false;
    } while (cursor.take(','));
    return cursor.take('}');
}

QVariant scannedToVariant(const ScannedValue &value)
{
    switch (value.kind) {
    case ScannedValue::Kind::Bool:
        return value.boolean;
    case ScannedValue::Kind::Integer:
        return QVariant::fromValue(value.integer);
    case ScannedValue::Kind::Float:
        return value.number;
    case ScannedValue::Kind::String:
        return value.asString();
    default:
        return QVariant();
    }
}

// The options of a line: objects of scalars become maps, any other scalar
// an empty map, as the general reader has it.
bool scanExtras(SaleJsonCursor &cursor, QList<QVariantMap> &extras)
{
    if (!cursor.take('['))
        return false;
    if (cursor.take(']'))
        return true;
    do {
        if (cursor.peek() == '{') {
            QVariantMap extra;
            const bool read = scanObject(cursor, [&](std::string_view name) {
                ScannedValue value;
                if (!cursor.readScalar(value))
                    return false;
                extra.insert(QString::fromUtf8(name.data(), qsizetype(name.size())), scannedToVariant(value));
                return true;
            });
            if (!read)
                return false;
            extras.append(extra);
        } else {
            ScannedValue value;
            if (!cursor.readScalar(value))
                return false;
            extras.append(QVariantMap());
        }
    } while (cursor.take(','));
    return cursor.take(']');
}

// The length of the `[ ... ]` at the start of `text` when nothing but flat
// objects and scalars can be inside (no bracket outside a string); 0
// otherwise. Only a text that reads as options is ever looked up by it.
size_t flatArrayLength(std::string_view text)
{
    // Only these bytes change what follows; the rest are skipped with one
    // test each.
    static constexpr auto kMarks = [] {
        std::array<bool, 256> marks {};
        marks[size_t('"')] = marks[size_t('\\')] = marks[size_t('[')] = marks[size_t(']')] = true;
        return marks;
    }();
    bool inString = false;
    for (size_t i = 1; i < text.size(); ++i) {
        i = size_t(skipPlainWords(text.data() + i, text.data() + text.size(), [](uint64_t word) {
            return anyByteOf(word, '"') | anyByteOf(word, '\\') | anyByteOf(word, '[') | anyByteOf(word, ']');
        }) - text.data());
        while (i < text.size() && !kMarks[static_cast<unsigned char>(text[i])])
            ++i;
        if (i == text.size())
            break;
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ']') {
            return i + 1;
        } else if (c == '[') {
            return 0;
        }
    }
    return 0;
}

// Options lists decoded once per text in a read of many sales; the lists
// share their data, so each line still holds its own value.
bool scanExtrasOnce(SaleJsonCursor &cursor, QList<QVariantMap> &extras, SaleJsonScanner::TextMemo *memo)
{
    if (!memo)
        return scanExtras(cursor, extras);
    const std::string_view rest = cursor.rest();
    size_t lastLength = 0;
    if (const QList<QVariantMap> *last = memo->lastExtrasAt(rest, lastLength)) {
        extras = *last;
        cursor.skip(lastLength);
        return true;
    }
    const std::string_view text = rest.substr(0, flatArrayLength(rest));
    if (!text.empty()) {
        if (const QList<QVariantMap> *known = memo->extras(text)) {
            extras = *known;
            cursor.skip(text.size());
            return true;
        }
    }
    if (!scanExtras(cursor, extras))
        return false;
    if (!text.empty() && cursor.position() == text.data() + text.size())
        memo->keepExtras(text, extras);
    return true;
}

enum ItemKey {
    kProductName,
    kProductNameSnake,
    kProductId,
    kProductIdSnake,
    kPrice,
    kUnitPrice,
    kQuantity,
    kTotal,
    kNotes,
    kCommissionEmployee,
    kBatchCashierName,
    kCommissionGroupName,
    kCommissionValueType,
    kBatchNumber,
    kCommissionGroupId,
    kCommissionUserId,
    kBatchCreatedAt,
    kCommissionValue,
    kCommissionAmount,
    kPackageLabel,
    kPackageLabelSnake,
    kPackageInstanceId,
    kPackageInstanceIdSnake,
    kPackageDiscountShare,
    kPackageDiscountShareSnake,
    kPromoDiscountShare,
    kItemKeyCount,
};

constexpr std::string_view kItemKeyNames[kItemKeyCount] = { "productName", "product_name", "productId", "product_id",
    "price", "unit_price", "quantity", "total", "notes", "commissionEmployee", "batchCashierName",
    "commissionGroupName", "commissionValueType", "batchNumber", "commissionGroupId", "commissionUserId",
    "batchCreatedAt", "commissionValue", "commissionAmount", "packageLabel", "package_label", "packageInstanceId",
    "package_instance_id", "packageDiscountShare", "package_discount_share", "promoDiscountShare" };

int itemKeyOf(std::string_view name)
{
    // A line carries some fifteen keys and a history read some twenty
    // thousand lines: the length picks at most three candidates, where a walk
    // over every known name tried them all for each key.
    const auto is = [name](ItemKey key) {
        return std::memcmp(kItemKeyNames[key].data(), name.data(), name.size()) == 0 ? int(key) : -1;
    };
    const auto either = [&is](ItemKey first, ItemKey second) {
        const int found = is(first);
        return found >= 0 ? found : is(second);
    };
    switch (name.size()) {
    case 5:
        return name[0] == 'p' ? is(kPrice) : name[0] == 't' ? is(kTotal) : is(kNotes);
    case 8:
        return is(kQuantity);
    case 9:
        return is(kProductId);
    case 10:
        return either(kProductIdSnake, kUnitPrice);
    case 11:
        return either(kProductName, kBatchNumber);
    case 12:
        return either(kProductNameSnake, kPackageLabel);
    case 13:
        return is(kPackageLabelSnake);
    case 14:
        return is(kBatchCreatedAt);
    case 15:
        return is(kCommissionValue);
    case 16:
        return name[0] == 'b' ? is(kBatchCashierName) : either(kCommissionUserId, kCommissionAmount);
    case 17:
        return either(kCommissionGroupId, kPackageInstanceId);
    case 18:
        return either(kCommissionEmployee, kPromoDiscountShare);
    case 19:
        return name[0] == 'p' ? is(kPackageInstanceIdSnake) : either(kCommissionGroupName, kCommissionValueType);
    case 20:
        return is(kPackageDiscountShare);
    case 22:
        return is(kPackageDiscountShareSnake);
    default:
        return -1;
    }
}

// The values of one line's keys. A key not met is empty; only the keys a
// line has are ever filled in, so its slots are not all cleared for every
// line.
class ScannedValues
{
public:
    static_assert(kItemKeyCount <= 32);

    ScannedValues() { }

    // An empty value in the slot of `key`, which now counts as met.
    ScannedValue &meet(int key)
    {
        m_met |= uint32_t(1) << key;
        return *std::construct_at(&m_slots[key]);
    }
    const ScannedValue *find(int key) const { return (m_met >> key) & 1 ? &m_slots[key] : nullptr; }

private:
    uint32_t m_met = 0;
    union {
        ScannedValue m_slots[kItemKeyCount];
    };
};

const ScannedValue *pickScanned(const ScannedValues &values, int key, int fallbackKey = -1)
{
    if (const ScannedValue *value = values.find(key); value && value->present())
        return value;
    if (const ScannedValue *value = fallbackKey >= 0 ? values.find(fallbackKey) : nullptr; value && value->present())
        return value;
    return nullptr;
}

// A text value or none; false for a value of another type.
bool scannedText(const ScannedValue *value, std::optional<QString> &out, SaleJsonScanner::TextMemo *memo = nullptr)
{
    if (!value)
        return true;
    if (value->kind != ScannedValue::Kind::String)
        return false;
    out = memo ? memo->text(value->text) : value->asString();
    return true;
}

bool scannedNumber(const ScannedValue *value, double fallback, double &out)
{
    if (!value) {
        out = fallback;
        return true;
    }
    if (!value->isNumber())
        return false;
    out = value->asDouble();
    return true;
}

bool scannedInteger(const ScannedValue *value, std::optional<qint64> &out)
{
    if (!value)
        return true;
    if (value->kind != ScannedValue::Kind::Integer)
        return false;
    out = value->integer;
    return true;
}

// A held order's lines are stored with price 0 until they are priced at
// payment; the line reads as the general reader reads it, with its log line.
void logZeroPrice(const QString &productName, const ScannedValue &price)
{
    const bool integer = price.kind == ScannedValue::Kind::Integer;
    const QString raw = integer      ? QStringLiteral("0")
        : std::signbit(price.number) ? QStringLiteral("-0.0")
                                     : QStringLiteral("0.0");
    QIV_DEBUG("TransactionDao") << QStringLiteral("price=0 for item \"%1\", raw price value: %2 (%3)")
                                       .arg(productName, raw,
                                           integer ? QStringLiteral("int") : QStringLiteral("double"));
}

// The line of the values read from it, as the general reader reads them;
// false for a value of a type it refuses.
bool itemOfScanned(const ScannedValues &values, std::optional<QList<QVariantMap>> &&extras, TransactionItem &item,
    SaleJsonScanner::TextMemo *memo, IsoTime::ManyReader *times)
{
    std::optional<QString> productName;
    if (!scannedText(pickScanned(values, kProductName, kProductNameSnake), productName, memo)
        || !scannedText(pickScanned(values, kProductId, kProductIdSnake), item.productId, memo))
        return false;
    item.productName = productName.value_or(QString());
    const ScannedValue *price = pickScanned(values, kPrice, kUnitPrice);
    if (!scannedNumber(price, 0, item.price))
        return false;
    if (price && item.price == 0)
        logZeroPrice(item.productName, *price);
    if (!scannedNumber(pickScanned(values, kQuantity), 1, item.quantity)
        || !scannedNumber(pickScanned(values, kTotal), 0, item.total)
        || !scannedText(pickScanned(values, kNotes), item.notes, memo)
        || !scannedText(pickScanned(values, kCommissionEmployee), item.commissionEmployee, memo)
        || !scannedText(pickScanned(values, kBatchCashierName), item.batchCashierName, memo)
        || !scannedText(pickScanned(values, kCommissionGroupName), item.commissionGroupName, memo)
        || !scannedText(pickScanned(values, kCommissionValueType), item.commissionValueType, memo))
        return false;
    item.extras = std::move(extras);

    std::optional<qint64> batch;
    if (!scannedInteger(pickScanned(values, kBatchNumber), batch)
        || !scannedInteger(pickScanned(values, kCommissionGroupId), item.commissionGroupId)
        || !scannedInteger(pickScanned(values, kCommissionUserId), item.commissionUserId))
        return false;
    if (batch)
        item.batchNumber = int(*batch);
    std::optional<QString> batchTime;
    if (!scannedText(pickScanned(values, kBatchCreatedAt), batchTime))
        return false;
    if (batchTime) {
        const QDateTime parsed = times ? times->parse(*batchTime) : IsoTime::parse(*batchTime);
        if (parsed.isValid())
            item.batchCreatedAt = parsed;
        if (parsed.isValid() && IsoTime::hasMicroseconds(*batchTime))
            item.batchCreatedAtText = *batchTime;
    }
    double commissionValue = 0;
    double commissionAmount = 0;
    if (!scannedNumber(pickScanned(values, kCommissionValue), 0, commissionValue)
        || !scannedNumber(pickScanned(values, kCommissionAmount), 0, commissionAmount))
        return false;
    item.commissionValue = commissionValue;
    item.commissionAmount = commissionAmount;
    if (!scannedText(pickScanned(values, kPackageLabel, kPackageLabelSnake), item.packageLabel)
        || !scannedText(pickScanned(values, kPackageInstanceId, kPackageInstanceIdSnake), item.packageInstanceId))
        return false;
    if (const ScannedValue *share = pickScanned(values, kPackageDiscountShare, kPackageDiscountShareSnake)) {
        if (!share->isNumber())
            return false;
        item.packageDiscountShare = share->asDouble();
    }
    if (const ScannedValue *share = pickScanned(values, kPromoDiscountShare)) {
        if (!share->isNumber())
            return false;
        item.promoDiscountShare = share->asDouble();
    }
    return true;
}

bool scanItem(
    SaleJsonCursor &cursor, TransactionItem &item, SaleJsonScanner::TextMemo *memo, IsoTime::ManyReader *times)
{
    ScannedValues values;
    std::optional<QList<QVariantMap>> extras;
    const bool read = scanObject(cursor, [&](std::string_view name) {
        if (name == "extras") {
            // The last "extras" counts, as with any repeated key.
            extras.reset();
            if (cursor.peek() == '[') {
                QList<QVariantMap> list;
                if (!scanExtrasOnce(cursor, list, memo))
                    return false;
                extras = std::move(list);
                return true;
            }
            ScannedValue ignored;
            return cursor.readScalar(ignored);
        }
        const int key = itemKeyOf(name);
        ScannedValue scratch;
        ScannedValue &value = key >= 0 ? values.meet(key) : scratch;
        return cursor.readScalar(value);
    });
    return read && itemOfScanned(values, std::move(extras), item, memo, times);
}

// The keys of a line in the order the till writes them, then the older
// spellings; "extras" has a tag of its own.
constexpr int kPlainExtras = kItemKeyCount;
constexpr PlainJsonReader::Key kPlainItemKeys[] = {
    { kProductId, "productId" },
    { kProductName, "productName" },
    { kQuantity, "quantity" },
    { kPrice, "price" },
    { kTotal, "total" },
    { kNotes, "notes" },
    { kPlainExtras, "extras" },
    { kCommissionEmployee, "commissionEmployee" },
    { kCommissionGroupId, "commissionGroupId" },
    { kCommissionGroupName, "commissionGroupName" },
    { kCommissionUserId, "commissionUserId" },
    { kCommissionValueType, "commissionValueType" },
    { kCommissionValue, "commissionValue" },
    { kCommissionAmount, "commissionAmount" },
    { kBatchNumber, "batchNumber" },
    { kBatchCashierName, "batchCashierName" },
    { kBatchCreatedAt, "batchCreatedAt" },
    { kPackageLabel, "packageLabel" },
    { kPackageInstanceId, "packageInstanceId" },
    { kPackageDiscountShare, "packageDiscountShare" },
    { kPromoDiscountShare, "promoDiscountShare" },
    { kProductIdSnake, "product_id" },
    { kProductNameSnake, "product_name" },
    { kUnitPrice, "unit_price" },
    { kPackageLabelSnake, "package_label" },
    { kPackageInstanceIdSnake, "package_instance_id" },
    { kPackageDiscountShareSnake, "package_discount_share" },
};

// A scalar in the plain form, as the cursor reads it: a number with a point
// is a float, one without an integer (at most 15 digits, so the double the
// reader gives holds it exactly).
[[gnu::always_inline]] inline const char *plainScalar(const PlainJsonReader &reader, const char *p, ScannedValue &out)
{
    p = reader.space(p);
    PlainJsonReader::Scalar scalar;
    const char *const end = reader.scalar(p, scalar);
    if (!end)
        return nullptr;
    switch (scalar.kind) {
    case PlainJsonReader::Kind::String:
        out.kind = ScannedValue::Kind::String;
        out.text = scalar.text;
        break;
    case PlainJsonReader::Kind::Null:
        out.kind = ScannedValue::Kind::Null;
        break;
    case PlainJsonReader::Kind::Bool:
        out.kind = ScannedValue::Kind::Bool;
        out.boolean = *p == 't';
        break;
    case PlainJsonReader::Kind::Number:
        if (scalar.fraction) {
            out.kind = ScannedValue::Kind::Float;
            out.number = scalar.number;
        } else {
            out.kind = ScannedValue::Kind::Integer;
            out.integer = qint64(scalar.number);
        }
        break;
    }
    return end;
}

// The values of one line in the plain form the till writes into `values`
// and `extras`, as scanItem reads them, and the position after the line;
// null for a line outside that form or with a key given twice, which
// scanItem then reads. `end` is the end of the whole text.
const char *plainItemValues(const PlainJsonReader &reader, const char *p, const char *end, ScannedValues &values,
    std::optional<QList<QVariantMap>> &extras, SaleJsonScanner::TextMemo *memo)
{
    if (!(p = reader.after(p, '{')))
        return nullptr;
    if (const char *closed = reader.after(p, '}'))
        return closed;
    bool extrasMet = false;
    size_t next = 0;
    for (;;) {
        int tag = PlainJsonReader::kOtherKey;
        if (!(p = reader.key(p, kPlainItemKeys, next, tag)))
            return nullptr;
        if (tag == kPlainExtras) {
            if (extrasMet)
                return nullptr;
            extrasMet = true;
            if (const char *list = reader.at(p, '[')) {
                // Options lists are read, and kept for the lines after, as scanItem does.
                SaleJsonCursor cursor(std::string_view(list, size_t(end - list)));
                QList<QVariantMap> read;
                if (!scanExtrasOnce(cursor, read, memo))
                    return nullptr;
                extras = std::move(read);
                p = cursor.position();
            } else {
                ScannedValue ignored;
                p = plainScalar(reader, p, ignored);
            }
        } else if (tag == PlainJsonReader::kOtherKey) {
            ScannedValue ignored;
            p = plainScalar(reader, p, ignored);
        } else {
            if (values.find(tag))
                return nullptr;
            p = plainScalar(reader, p, values.meet(tag));
        }
        if (!p)
            return nullptr;
        const char *comma = reader.after(p, ',');
        if (!comma)
            break;
        p = comma;
    }
    return reader.after(p, '}');
}

// The members of one payment that the general reader reads; false for an
// object it reads otherwise or refuses: a text field that is not a text,
// an amount that is not a number.
struct ScannedPayment
{
    ScannedValue method, amount, reference, label, applied, change;

    bool scan(SaleJsonCursor &cursor)
    {
        ScannedValue ignored;
        const bool read = scanObject(cursor, [&](std::string_view name) {
            ScannedValue *value = name == "method" ? &method
                : name == "amount"                 ? &amount
                : name == "reference"              ? &reference
                : name == "methodLabel"            ? &label
                : name == "applied_amount"         ? &applied
                : name == "change_amount"          ? &change
                                                   : &ignored;
            *value = ScannedValue();
            return cursor.readScalar(*value);
        });
        const auto textOrAbsent
            = [](const ScannedValue &value) { return !value.present() || value.kind == ScannedValue::Kind::String; };
        return read && textOrAbsent(method) && textOrAbsent(reference) && textOrAbsent(label)
            && (!amount.present() || amount.isNumber());
    }
    double paid() const { return amount.present() ? amount.asDouble() : 0; }
};

bool scanPayment(SaleJsonCursor &cursor, QList<Payment> &payments, SaleJsonScanner::TextMemo *memo)
{
    ScannedPayment scanned;
    if (!scanned.scan(cursor))
        return false;
    std::optional<QString> methodText, referenceText, labelText;
    if (!scannedText(scanned.method.present() ? &scanned.method : nullptr, methodText, memo)
        || !scannedText(scanned.reference.present() ? &scanned.reference : nullptr, referenceText)
        || !scannedText(scanned.label.present() ? &scanned.label : nullptr, labelText, memo))
        return false;
    if (labelText && PaymentMethodNames::rawKey(*labelText))
        labelText.reset();
    Payment &payment
        = payments.emplaceBack(methodText.value_or(QStringLiteral("cash")), scanned.paid(), referenceText, labelText);
    if (scanned.applied.isNumber())
        payment.appliedAmount = scanned.applied.asDouble();
    if (scanned.change.isNumber())
        payment.changeAmount = scanned.change.asDouble();
    return true;
}

// The keys of a payment in the order the till writes them.
enum PlainPaymentKey { kPlainMethod, kPlainAmount, kPlainReference, kPlainLabel, kPlainApplied, kPlainChange };
constexpr PlainJsonReader::Key kPlainPaymentKeys[] = {
    { kPlainMethod, "method" },
    { kPlainAmount, "amount" },
    { kPlainReference, "reference" },
    { kPlainLabel, "methodLabel" },
    { kPlainApplied, "applied_amount" },
    { kPlainChange, "change_amount" },
};

// The payments of a text in the plain form the till writes, as scanPayment
// reads them; false for anything else, which scanPayment then reads or
// declines. Every value is a scalar; the texts are texts or null, the amount
// a number or null, and the last of a key given twice counts.
bool plainTenders(std::string_view utf8, std::vector<SaleJsonScanner::Tender> &tenders)
{
    const PlainJsonReader reader(utf8);
    const char *p = reader.after(reader.begin(), '[');
    if (!p)
        return false;
    if (const char *closed = reader.after(p, ']'))
        return reader.atEnd(closed);
    for (;;) {
        if (!(p = reader.after(p, '{')))
            return false;
        SaleJsonScanner::Tender &tender = tenders.emplace_back();
        if (const char *closed = reader.after(p, '}')) {
            p = closed;
        } else {
            size_t next = 0;
            for (;;) {
                int tag = PlainJsonReader::kOtherKey;
                PlainJsonReader::Scalar value;
                if (!(p = reader.key(p, kPlainPaymentKeys, next, tag)) || !(p = reader.scalar(p, value)))
                    return false;
                const bool textOrNull
                    = value.kind == PlainJsonReader::Kind::String || value.kind == PlainJsonReader::Kind::Null;
                const bool numberOrNull
                    = value.kind == PlainJsonReader::Kind::Number || value.kind == PlainJsonReader::Kind::Null;
                switch (tag) {
                case kPlainMethod:
                case kPlainReference:
                case kPlainLabel:
                    if (!textOrNull)
                        return false;
                    break;
                case kPlainAmount:
                    if (!numberOrNull)
                        return false;
                    tender.amount = value.kind == PlainJsonReader::Kind::Number ? value.number : 0;
                    break;
                case kPlainApplied:
                    tender.applied.reset();
                    if (value.kind == PlainJsonReader::Kind::Number)
                        tender.applied = value.number;
                    break;
                case kPlainChange:
                    tender.change.reset();
                    if (value.kind == PlainJsonReader::Kind::Number)
                        tender.change = value.number;
                    break;
                default:
                    break;
                }
                const char *comma = reader.after(p, ',');
                if (!comma)
                    break;
                p = comma;
            }
            if (!(p = reader.after(p, '}')))
                return false;
        }
        const char *comma = reader.after(p, ',');
        if (!comma)
            break;
        p = comma;
    }
    return (p = reader.after(p, ']')) && reader.atEnd(p);
}

} // namespace

QString SaleJsonScanner::TextMemo::text(std::string_view utf8)
{
    const size_t hash = Hash {}(utf8);
    const uint32_t tag = tagOf(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask; !m_slots.empty(); at = (at + 1) & mask) {
        const Slot slot = m_slots[at];
        if (slot.kept == 0)
            break;
        if (slot.tag == tag) {
            const KeptText &kept = m_kept[slot.kept - 1];
            if (kept.utf8 == utf8)
                return kept.text;
        }
    }
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (m_kept.size() < kMaxTexts)
        keepText(hash, utf8, text);
    return text;
}

void SaleJsonScanner::TextMemo::keepText(size_t hash, std::string_view utf8, const QString &text)
{
    // At most half full, so a search meets a free slot soon.
    if ((m_kept.size() + 1) * 2 > m_slots.size()) {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot {});
        const size_t mask = m_slots.size() - 1;
        for (size_t place = 0; place < m_kept.size(); ++place) {
            size_t at = m_kept[place].hash & mask;
            while (m_slots[at].kept != 0)
                at = (at + 1) & mask;
            m_slots[at] = Slot { tagOf(m_kept[place].hash), uint32_t(place + 1) };
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    while (m_slots[at].kept != 0)
        at = (at + 1) & mask;
    m_kept.push_back(KeptText { hash, std::string(utf8), text });
    m_slots[at] = Slot { tagOf(hash), uint32_t(m_kept.size()) };
}

const QList<QVariantMap> *SaleJsonScanner::TextMemo::extras(std::string_view utf8)
{
    const auto known = m_extras.find(utf8);
    if (known == m_extras.end())
        return nullptr;
    m_lastExtras = &*known;
    return &known->second;
}

void SaleJsonScanner::TextMemo::keepExtras(std::string_view utf8, const QList<QVariantMap> &extras)
{
    if (m_extras.size() < kMaxExtras)
        m_lastExtras = &*m_extras.emplace(std::string(utf8), extras).first;
}

const QList<QVariantMap> *SaleJsonScanner::TextMemo::lastExtrasAt(std::string_view rest, size_t &length) const
{
    // The kept text is a whole list that read to its last byte, so a text
    // that starts with the same bytes reads the same list up to there.
    if (!m_lastExtras || !rest.starts_with(m_lastExtras->first))
        return nullptr;
    length = m_lastExtras->first.size();
    return &m_lastExtras->second;
}

std::optional<QList<TransactionItem>> SaleJsonScanner::items(
    std::string_view utf8, TextMemo *memo, IsoTime::ManyReader *times)
{
    QList<TransactionItem> items;
    if (utf8.empty())
        return items;
    // Room for every line up front spares moving the lines on each growth;
    // every line the till writes names its product once. memmem, because
    // string_view::find compares at every quote of the text.
    qsizetype names = 0;
    constexpr std::string_view nameKey("\"productName\"");
    for (const char *at = utf8.data(), *end = utf8.data() + utf8.size();;) {
        const void *found = memmem(at, size_t(end - at), nameKey.data(), nameKey.size());
        if (!found)
            break;
        ++names;
        at = static_cast<const char *>(found) + nameKey.size();
    }
    items.reserve(names);
    if (!itemsInto(utf8, items, memo, times))
        return std::nullopt;
    return items;
}

bool SaleJsonScanner::itemsInto(
    std::string_view utf8, QList<TransactionItem> &items, TextMemo *memo, IsoTime::ManyReader *times)
{
    items.clear();
    if (utf8.empty())
        return true;
    // Each line in the plain form the till writes is read a token at a time
    // with the expected keys told by whole words; a line outside it is read
    // by the cursor, from its start, and the lines after it plainly again.
    const PlainJsonReader reader(utf8);
    const char *const end = utf8.data() + utf8.size();
    const char *p = reader.after(reader.begin(), '[');
    if (!p)
        return false;
    if (const char *closed = reader.after(p, ']'))
        return reader.atEnd(closed);
    for (;;) {
        TransactionItem &item = items.emplaceBack();
        ScannedValues values;
        std::optional<QList<QVariantMap>> extras;
        if (const char *read = plainItemValues(reader, p, end, values, extras, memo)) {
            if (!itemOfScanned(values, std::move(extras), item, memo, times))
                return false;
            p = read;
        } else {
            SaleJsonCursor cursor(std::string_view(p, size_t(end - p)));
            if (cursor.peek() != '{' || !scanItem(cursor, item, memo, times))
                return false;
            p = cursor.position();
        }
        const char *comma = reader.after(p, ',');
        if (!comma)
            break;
        p = comma;
    }
    return (p = reader.after(p, ']')) && reader.atEnd(p);
}

std::optional<QList<Payment>> SaleJsonScanner::payments(std::string_view utf8, TextMemo *memo)
{
    QList<Payment> payments;
    if (utf8.empty())
        return payments;
    SaleJsonCursor cursor(utf8);
    const bool read = scanArray(cursor, [&] { return cursor.peek() == '{' && scanPayment(cursor, payments, memo); });
    if (!read)
        return std::nullopt;
    return payments;
}

bool SaleJsonScanner::tenders(std::string_view utf8, std::vector<Tender> &tenders)
{
    tenders.clear();
    if (utf8.empty() || plainTenders(utf8, tenders))
        return true;
    tenders.clear();
    SaleJsonCursor cursor(utf8);
    return scanArray(cursor, [&] {
        ScannedPayment scanned;
        if (cursor.peek() != '{' || !scanned.scan(cursor))
            return false;
        Tender &tender = tenders.emplace_back();
        tender.amount = scanned.paid();
        if (scanned.applied.isNumber())
            tender.applied = scanned.applied.asDouble();
        if (scanned.change.isNumber())
            tender.change = scanned.change.asDouble();
        return true;
    });
}
