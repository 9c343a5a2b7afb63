/*
 * Turns stored promotions into card texts and form drafts, and drafts back into records to save.
 * On the way in, initial() fills a draft from a record; on the way out, refusal() should pass
 * before write() is called, because write() turns unreadable figures into 0 rather than failing.
 * Both read the typed text through the same two helpers, which pick the parser by type and scope,
 * so a figure is checked and stored with one meaning. Nothing is kept between calls, and the
 * current time is passed in by the caller.
 */
#include "services/promos/promo_rules.h"

#include "models/permission_names.h"
#include "providers/role_permissions.h"
#include "services/catalogue/catalogue_numbers.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/quantity_input.h"
#include "utils/rupiah_input.h"

#include <cmath>

namespace {

// Only an absent scope gets the default; an empty or unknown text is kept, which leaves the
// promotion out of both tabs.
QString promoScopeOf(const PromoRecord &promo)
{
    return promo.scope.value_or(QStringLiteral("per_transaksi"));
}

// Unreadable text counts as no date, so a damaged end date never marks a promotion as ended.
std::optional<QDateTime> promoRecordDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QDateTime parsed = IsoTime::parse(*text);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// The promotion's value as typed: a percentage is a plain decimal ("12.5"),
// an amount off is rupiah ("5.000" is five thousand).
std::optional<double> promoTypedValue(const PromoRules::Draft &draft)
{
    return draft.type == QLatin1String("percent") ? CatalogueNumbers::parseDecimal(draft.value)
                                                  : RupiahInput::parse(draft.value);
}

// The minimum is an order's amount for a whole-order promotion and a
// quantity for a product promotion.
std::optional<double> promoTypedMinimum(const PromoRules::Draft &draft)
{
    return draft.scope == QLatin1String("per_produk") ? QuantityInput::parse(draft.minimum)
                                                      : RupiahInput::parse(draft.minimum);
}

QString promoDayText(const std::optional<QDateTime> &date)
{
    return date ? DateFormatter::formatDate(*date) : QStringLiteral("-");
}

} // namespace

// Denies when nobody is signed in or no permissions are given; the order of the tests keeps the
// null pointer from being used.
bool PromoRules::mayChange(const std::optional<User> &user, const RolePermissions *permissions)
{
    return user && permissions && permissions->can(user->role, QString(Permissions::PosCanDiscount));
}

QList<PromoRecord> PromoRules::transactionPromos(const QList<PromoRecord> &promos)
{
    QList<PromoRecord> picked;
    for (const PromoRecord &promo : promos) {
        if (promoScopeOf(promo) == QLatin1String("per_transaksi"))
            picked.append(promo);
    }
    return picked;
}

QList<PromoRecord> PromoRules::productPromos(const QList<PromoRecord> &promos)
{
    QList<PromoRecord> picked;
    for (const PromoRecord &promo : promos) {
        if (promoScopeOf(promo) == QLatin1String("per_produk"))
            picked.append(promo);
    }
    return picked;
}

// A promotion without a type is not a percentage, so its value is shown as money.
bool PromoRules::isPercent(const PromoRecord &promo)
{
    return promo.type == QStringLiteral("percent");
}

// Being switched off wins over having ended. The start date is not looked at, so a promotion still
// to begin is Active, and one whose end equals the current time is Active too.
PromoRules::Status PromoRules::status(const PromoRecord &promo, const QDateTime &now)
{
    if (!promo.isActive)
        return Status::Inactive;
    const std::optional<QDateTime> end = promoRecordDate(promo.endDate);
    if (end && *end < now)
        return Status::Ended;
    return Status::Active;
}

QString PromoRules::statusText(Status status)
{
    switch (status) {
    case Status::Active:
        return QStringLiteral("AKTIF");
    case Status::Ended:
        return QStringLiteral("SELESAI");
    // Leaves the switch for the shared return below. Without a default case, compilers can point
    // out a newly added status that has no text.
    case Status::Inactive:
        break;
    }
    return QStringLiteral("NONAKTIF");
}

QString PromoRules::valueText(const PromoRecord &promo)
{
    // A stored value that gives no number is shown as 0.
    const double value = promo.value.number().value_or(0);
    if (isPercent(promo))
        return QString::number(qint64(std::round(value))) + QLatin1Char('%');
    return CurrencyFormatter::format(value);
}

std::optional<QString> PromoRules::productCountText(const PromoRecord &promo)
{
    if (promoScopeOf(promo) != QLatin1String("per_produk"))
        return std::nullopt;
    if (!promo.productIds)
        return std::nullopt;
    const Result<OrderedJson> parsed = JsonUtil::parse(*promo.productIds);
    // Only an array can be counted. The count is of its elements, so an empty array reads "0
    // Produk" and an id listed twice counts twice.
    if (!parsed || !parsed->is_array())
        return QStringLiteral("Produk Spesifik");
    return QString::number(parsed->size()) + QStringLiteral(" Produk");
}

std::optional<QString> PromoRules::periodText(const PromoRecord &promo)
{
    const std::optional<QDateTime> start = promoRecordDate(promo.startDate);
    const std::optional<QDateTime> end = promoRecordDate(promo.endDate);
    if (!start && !end)
        return std::nullopt;
    return QStringLiteral("Periode: ") + promoDayText(start) + QStringLiteral(" s/d ") + promoDayText(end);
}

std::optional<QString> PromoRules::minimumText(const PromoRecord &promo)
{
    const std::optional<double> minimum = promo.minOrder.number();
    // Written as a negated comparison so that NaN is dropped along with zero and negative
    // minimums.
    if (!minimum || !(*minimum > 0))
        return std::nullopt;
    if (promoScopeOf(promo) == QLatin1String("per_produk"))
        return QStringLiteral("Min Qty: ") + QString::number(qint64(std::trunc(*minimum)));
    return QStringLiteral("Minimal order: ") + CurrencyFormatter::format(*minimum);
}

QStringList PromoRules::decodeProductIds(const std::optional<QString> &stored)
{
    if (!stored)
        return {};
    const QString &text = *stored;
    if (text.isEmpty())
        return {};
    const Result<OrderedJson> parsed = JsonUtil::parse(text);
    if (!parsed)
        return { text };
    QStringList ids;
    if (!parsed->is_array())
        return ids;
    // Elements that are not text are kept in their JSON spelling, so ["a", 12] gives the ids a and
    // 12.
    for (const OrderedJson &element : parsed.value())
        ids.append(
            element.is_string() ? QString::fromStdString(element.get<std::string>()) : JsonUtil::dumpString(element));
    return ids;
}

// Without a promotion the draft keeps its defaults: a switched-on percentage for the whole order
// with a minimum of "0".
PromoRules::Draft PromoRules::initial(const std::optional<PromoRecord> &promo)
{
    Draft draft;
    if (!promo)
        return draft;
    draft.name = promo->name;
    draft.description = promo->description;
    draft.type = promo->type.value_or(QStringLiteral("percent"));
    draft.scope = promoScopeOf(*promo);
    // Each figure in the form its field reads back to the same value.
    const QVariant &value = promo->value.value();
    const QVariant &minimum = promo->minOrder.value();
    // Must mirror promoTypedValue(). The two parsers read a dot differently, "5.000" being five
    // thousand as rupiah but five as a decimal, so text made for the wrong one would change the
    // value on the next save.
    draft.value = draft.type == QLatin1String("percent") ? CatalogueNumbers::storedText(value, QString())
                                                         : RupiahInput::fieldText(value);
    // Mirrors promoTypedMinimum(): a product promotion's minimum is a plain quantity. A null
    // minimum also takes this branch, for its "0" fallback.
    draft.minimum = draft.scope == QLatin1String("per_produk") || promo->minOrder.isNull()
        ? CatalogueNumbers::storedText(minimum, QStringLiteral("0"))
        : RupiahInput::fieldText(minimum);
    draft.productIds = decodeProductIds(promo->productIds);
    draft.isActive = promo->isActive;
    draft.startDate = promoRecordDate(promo->startDate);
    draft.endDate = promoRecordDate(promo->endDate);
    return draft;
}

QDateTime PromoRules::startOfDay(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// status() compares the end with the current time, so an end stored at 00:00 would close the
// promotion as its last day began.
QDateTime PromoRules::endOfDay(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

std::optional<QString> PromoRules::refusal(const Draft &draft)
{
    if (draft.name.trimmed().isEmpty())
        return QStringLiteral("\u26a0\ufe0f Nama promo wajib diisi!");
    if (draft.scope == QLatin1String("per_produk") && draft.productIds.isEmpty())
        return QStringLiteral("\u26a0\ufe0f Pilih minimal satu produk!");
    // Text that cannot be read counts as 0 and is refused with the same message; the negated test
    // refuses NaN too.
    if (!(promoTypedValue(draft).value_or(0) > 0))
        return QStringLiteral("\u26a0\ufe0f Nilai promo harus > 0!");
    // A minimum nobody could have meant is refused, not stored as none.
    if (draft.scope != QLatin1String("per_produk"))
        return CatalogueNumbers::amountRefusal(draft.minimum, QStringLiteral("Min transaksi"));
    // A blank minimum passes as none. Unreadable text becomes -1 and is refused, while a typed 0
    // is accepted.
    if (!draft.minimum.trimmed().isEmpty() && !(promoTypedMinimum(draft).value_or(-1) >= 0))
        return QStringLiteral("\u26A0\uFE0F Min qty produk harus angka 0 atau lebih, misalnya 3!");
    return std::nullopt;
}

// Expects a draft that refusal() let through. Without an existing promotion it describes a new
// row, otherwise a change to the row with that id.
PromoWrite PromoRules::write(const std::optional<PromoRecord> &promo, const Draft &draft, const QDateTime &now)
{
    PromoWrite write;
    write.create = !promo;
    // An edit must keep the stored id; a new promotion gets one made from the time in
    // milliseconds.
    write.id = promo ? promo->id : QStringLiteral("promo_") + QString::number(now.toMSecsSinceEpoch());
    write.name = draft.name.trimmed();
    // A null text would be stored as NULL; an empty description is "".
    write.description = draft.description.trimmed();
    if (write.description.isNull())
        write.description = QStringLiteral("");
    write.type = draft.type;
    write.scope = draft.scope;
    // The draft keeps its ticked products when the scope changes, so they are passed on only while
    // the scope still uses them.
    if (draft.scope == QLatin1String("per_produk"))
        write.productId = JsonUtil::textList(draft.productIds);
    // The fallback to 0 also turns a blank minimum into "no minimum".
    write.value = promoTypedValue(draft).value_or(0);
    write.minOrder = promoTypedMinimum(draft).value_or(0);
    write.isActive = draft.isActive;
    if (draft.startDate)
        write.startDate = IsoTime::toLocalIso(*draft.startDate);
    if (draft.endDate)
        write.endDate = IsoTime::toLocalIso(*draft.endDate);
    // Filled for edits as well; write.create is what tells a new row from a changed one.
    write.createdAt = IsoTime::toLocalIso(now);
    return write;
}
