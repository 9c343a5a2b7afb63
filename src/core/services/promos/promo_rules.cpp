#include "services/promos/promo_rules.h"

#include "models/permission_names.h"
#include "providers/role_permissions.h"
#include "services/catalogue/catalogue_numbers.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/row_value.h"
#include "utils/rupiah_input.h"

#include <cmath>

namespace {

QString promoScopeOf(const QVariantMap &row)
{
    return RowValue::text(row, QStringLiteral("scope")).value_or(QStringLiteral("per_transaksi"));
}

std::optional<QDateTime> promoDate(const QVariantMap &row, const QString &key)
{
    const std::optional<QString> text = RowValue::text(row, key);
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
    return draft.scope == QLatin1String("per_produk") ? CatalogueNumbers::parseDecimal(draft.minimum)
                                                      : RupiahInput::parse(draft.minimum);
}

QString promoDayText(const std::optional<QDateTime> &date)
{
    return date ? DateFormatter::formatDate(*date) : QStringLiteral("-");
}

} // namespace

bool PromoRules::mayChange(const std::optional<User> &user, const RolePermissions *permissions)
{
    return user && permissions && permissions->can(user->role, QString(Permissions::PosCanDiscount));
}

QList<QVariantMap> PromoRules::transactionPromos(const QList<QVariantMap> &rows)
{
    QList<QVariantMap> picked;
    for (const QVariantMap &row : rows) {
        if (promoScopeOf(row) == QLatin1String("per_transaksi"))
            picked.append(row);
    }
    return picked;
}

QList<QVariantMap> PromoRules::productPromos(const QList<QVariantMap> &rows)
{
    QList<QVariantMap> picked;
    for (const QVariantMap &row : rows) {
        if (promoScopeOf(row) == QLatin1String("per_produk"))
            picked.append(row);
    }
    return picked;
}

bool PromoRules::isPercent(const QVariantMap &row)
{
    return RowValue::text(row, QStringLiteral("type")) == QStringLiteral("percent");
}

PromoRules::Status PromoRules::status(const QVariantMap &row, const QDateTime &now)
{
    if (RowValue::number(row, QStringLiteral("isActive")).value_or(1) != 1)
        return Status::Inactive;
    const std::optional<QDateTime> end = promoDate(row, QStringLiteral("endDate"));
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
    case Status::Inactive:
        break;
    }
    return QStringLiteral("NONAKTIF");
}

QString PromoRules::valueText(const QVariantMap &row)
{
    const double value = RowValue::number(row, QStringLiteral("value")).value_or(0);
    if (isPercent(row))
        return QString::number(qint64(std::round(value))) + QLatin1Char('%');
    return CurrencyFormatter::format(value);
}

std::optional<QString> PromoRules::productCountText(const QVariantMap &row)
{
    if (promoScopeOf(row) != QLatin1String("per_produk"))
        return std::nullopt;
    const std::optional<QString> ids = RowValue::text(row, QStringLiteral("productId"));
    if (!ids)
        return std::nullopt;
    const Result<OrderedJson> parsed = JsonUtil::parse(*ids);
    if (!parsed || !parsed->is_array())
        return QStringLiteral("Produk Spesifik");
    return QString::number(parsed->size()) + QStringLiteral(" Produk");
}

std::optional<QString> PromoRules::periodText(const QVariantMap &row)
{
    const std::optional<QDateTime> start = promoDate(row, QStringLiteral("startDate"));
    const std::optional<QDateTime> end = promoDate(row, QStringLiteral("endDate"));
    if (!start && !end)
        return std::nullopt;
    return QStringLiteral("Periode: ") + promoDayText(start) + QStringLiteral(" s/d ") + promoDayText(end);
}

std::optional<QString> PromoRules::minimumText(const QVariantMap &row)
{
    const std::optional<double> minimum = RowValue::number(row, QStringLiteral("minOrder"));
    if (!minimum || !(*minimum > 0))
        return std::nullopt;
    if (promoScopeOf(row) == QLatin1String("per_produk"))
        return QStringLiteral("Min Qty: ") + QString::number(qint64(std::trunc(*minimum)));
    return QStringLiteral("Minimal order: ") + CurrencyFormatter::format(*minimum);
}

QStringList PromoRules::decodeProductIds(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    const QString text = stored.toString();
    if (text.isEmpty())
        return {};
    const Result<OrderedJson> parsed = JsonUtil::parse(text);
    if (!parsed)
        return { text };
    QStringList ids;
    if (!parsed->is_array())
        return ids;
    for (const OrderedJson &element : parsed.value())
        ids.append(
            element.is_string() ? QString::fromStdString(element.get<std::string>()) : JsonUtil::dumpString(element));
    return ids;
}

PromoRules::Draft PromoRules::initial(const std::optional<QVariantMap> &row)
{
    Draft draft;
    if (!row)
        return draft;
    draft.name = RowValue::text(*row, QStringLiteral("name")).value_or(QString());
    draft.description = RowValue::text(*row, QStringLiteral("description")).value_or(QString());
    draft.type = RowValue::text(*row, QStringLiteral("type")).value_or(QStringLiteral("percent"));
    draft.scope = promoScopeOf(*row);
    // Each figure in the form its field reads back to the same value.
    const QVariant value = row->value(QStringLiteral("value"));
    const QVariant minimum = row->value(QStringLiteral("minOrder"));
    draft.value = draft.type == QLatin1String("percent") ? CatalogueNumbers::storedText(value, QString())
                                                         : RupiahInput::fieldText(value);
    draft.minimum = draft.scope == QLatin1String("per_produk") || minimum.isNull() || !minimum.isValid()
        ? CatalogueNumbers::storedText(minimum, QStringLiteral("0"))
        : RupiahInput::fieldText(minimum);
    draft.productIds = decodeProductIds(row->value(QStringLiteral("productId")));
    draft.isActive = RowValue::number(*row, QStringLiteral("isActive")).value_or(1) == 1;
    draft.startDate = promoDate(*row, QStringLiteral("startDate"));
    draft.endDate = promoDate(*row, QStringLiteral("endDate"));
    return draft;
}

QDateTime PromoRules::startOfDay(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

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
    if (!(promoTypedValue(draft).value_or(0) > 0))
        return QStringLiteral("\u26a0\ufe0f Nilai promo harus > 0!");
    return std::nullopt;
}

PromoWrite PromoRules::write(const std::optional<QVariantMap> &row, const Draft &draft, const QDateTime &now)
{
    PromoWrite write;
    write.create = !row;
    write.id = row ? RowValue::text(*row, QStringLiteral("id")).value_or(QString())
                   : QStringLiteral("promo_") + QString::number(now.toMSecsSinceEpoch());
    write.name = draft.name.trimmed();
    // A null text would be stored as NULL; an empty description is "".
    write.description = draft.description.trimmed();
    if (write.description.isNull())
        write.description = QStringLiteral("");
    write.type = draft.type;
    write.scope = draft.scope;
    if (draft.scope == QLatin1String("per_produk"))
        write.productId = JsonUtil::textList(draft.productIds);
    write.value = promoTypedValue(draft).value_or(0);
    write.minOrder = promoTypedMinimum(draft).value_or(0);
    write.isActive = draft.isActive;
    if (draft.startDate)
        write.startDate = IsoTime::toLocalIso(*draft.startDate);
    if (draft.endDate)
        write.endDate = IsoTime::toLocalIso(*draft.endDate);
    write.createdAt = IsoTime::toLocalIso(now);
    return write;
}
