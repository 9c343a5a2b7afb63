/*
 * Decides what the raw-material page allows, shows and saves, working on the records and the user
 * it is handed and touching no store. A form is filled by initial(), checked by refusal() and then
 * turned into a storable value by write(). The last two belong together in that order, because
 * write() turns unreadable numbers into 0 instead of reporting them. Whether a record is present
 * is what separates an edit from a new material throughout.
 */
#include "services/catalogue/raw_material_rules.h"

#include "services/catalogue/catalogue_numbers.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/quantity_input.h"
#include "utils/rupiah_input.h"

bool RawMaterialRules::mayManage(const std::optional<User> &user)
{
    return user && user->canManageStock;
}

bool RawMaterialRules::mayDelete(const std::optional<User> &user)
{
    return user && user->role == UserRoles::Owner;
}

QString RawMaterialRules::cardLine(const RawMaterialRecord &material)
{
    return QStringLiteral("Stok: ") + CatalogueNumbers::storedText(material.stock.value(), QStringLiteral("0.0"))
        + QLatin1Char(' ') + material.unit.value_or(QString()) + QStringLiteral(" \u2022 Modal: ")
        + CurrencyFormatter::format(material.cost.number().value_or(0));
}

QString RawMaterialRules::stockText(const RawMaterialRecord &material)
{
    return CatalogueNumbers::storedText(material.stock.value(), QStringLiteral("0.0")) + QLatin1Char(' ')
        + material.unit.value_or(QString());
}

bool RawMaterialRules::isOut(const RawMaterialRecord &material)
{
    // A stock that holds no number counts as 0 and so as out; negative stock is out as well.
    return material.stock.number().value_or(0) <= 0;
}

RawMaterialRules::Input RawMaterialRules::initial(const std::optional<RawMaterialRecord> &material)
{
    Input input;
    input.stock = QStringLiteral("0");
    if (!material)
        return input;
    input.name = material->name.value_or(QString());
    input.sku = material->sku.value_or(QString());
    input.unit = material->unit.value_or(QString());
    // The purchase price fills the field when the record has one, otherwise the cost does. A
    // stored purchase price of 0 is not null, so it is shown as it is.
    input.price
        = RupiahInput::fieldText(material->costPrice.isNull() ? material->cost.value() : material->costPrice.value());
    input.stock = CatalogueNumbers::storedText(material->stock.value(), QStringLiteral("0"));
    input.trackingActive = material->isTrackingActive;
    return input;
}

std::optional<QString> RawMaterialRules::refusal(const std::optional<RawMaterialRecord> &material, const Input &input)
{
    // The checks run in order and the first failure is returned, so the operator sees one message
    // at a time.
    if (input.name.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Nama bahan baku wajib diisi!");
    if (input.unit.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Satuan wajib diisi! (contoh: kg, gr, pcs)");
    if (std::optional<QString> refused = CatalogueNumbers::amountRefusal(input.price, QStringLiteral("Harga beli")))
        return refused;
    if (!material && !input.stock.trimmed().isEmpty() && !QuantityInput::parse(input.stock))
        return QStringLiteral("\u26A0\uFE0F Stok harus berupa angka, misalnya 12 atau 0,5!");
    return std::nullopt;
}

RawMaterialWrite RawMaterialRules::write(
    const std::optional<RawMaterialRecord> &material, const Input &input, const QDateTime &now)
{
    RawMaterialWrite write;
    write.create = !material.has_value();
    // A new id is built from the save time in milliseconds; an edit must keep the stored id so
    // that it reaches the same row.
    write.id = write.create ? QStringLiteral("rm_") + QString::number(now.toMSecsSinceEpoch()) : material->id;
    write.name = input.name.trimmed();
    write.sku = input.sku.trimmed();
    write.unit = input.unit.trimmed();
    // After refusal() has passed, the fallback to 0 covers a blank price.
    write.cost = RupiahInput::parse(input.price).value_or(0);
    // The 0 given for an edit is a filler, not a new stock level; whoever stores this must look at
    // create before using it.
    write.stock = write.create ? QuantityInput::parse(input.stock).value_or(0) : 0;
    write.trackingActive = input.trackingActive;
    write.now = IsoTime::toLocalIso(now);
    return write;
}
