#include "services/catalogue/raw_material_rules.h"

#include "services/catalogue/catalogue_numbers.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"
#include "utils/row_value.h"
#include "utils/rupiah_input.h"

bool RawMaterialRules::mayManage(const std::optional<User> &user)
{
    return user && user->canManageStock;
}

bool RawMaterialRules::mayDelete(const std::optional<User> &user)
{
    return user && user->role == UserRoles::Owner;
}

QString RawMaterialRules::cardLine(const QVariantMap &row)
{
    return QStringLiteral("Stok: ")
        + CatalogueNumbers::storedText(row.value(QStringLiteral("stock")), QStringLiteral("0.0")) + QLatin1Char(' ')
        + RowValue::text(row, QStringLiteral("unit")).value_or(QString()) + QStringLiteral(" \u2022 Modal: ")
        + CurrencyFormatter::format(RowValue::number(row, QStringLiteral("cost")).value_or(0));
}

QString RawMaterialRules::stockText(const QVariantMap &row)
{
    return CatalogueNumbers::storedText(row.value(QStringLiteral("stock")), QStringLiteral("0.0")) + QLatin1Char(' ')
        + RowValue::text(row, QStringLiteral("unit")).value_or(QString());
}

bool RawMaterialRules::isOut(const QVariantMap &row)
{
    return RowValue::number(row, QStringLiteral("stock")).value_or(0) <= 0;
}

RawMaterialRules::Input RawMaterialRules::initial(const std::optional<QVariantMap> &row)
{
    Input input;
    input.stock = QStringLiteral("0");
    if (!row)
        return input;
    input.name = RowValue::text(*row, QStringLiteral("name")).value_or(QString());
    input.sku = RowValue::text(*row, QStringLiteral("sku")).value_or(QString());
    input.unit = RowValue::text(*row, QStringLiteral("unit")).value_or(QString());
    const QVariant costPrice = row->value(QStringLiteral("costPrice"));
    input.price = costPrice.isNull() || !costPrice.isValid()
        ? RupiahInput::fieldText(row->value(QStringLiteral("cost")))
        : RupiahInput::fieldText(costPrice);
    input.stock = CatalogueNumbers::storedText(row->value(QStringLiteral("stock")), QStringLiteral("0"));
    input.trackingActive = RowValue::number(*row, QStringLiteral("isTrackingActive")).value_or(1) == 1;
    return input;
}

std::optional<QString> RawMaterialRules::refusal(const Input &input)
{
    if (input.name.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Nama bahan baku wajib diisi!");
    if (input.unit.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Satuan wajib diisi! (contoh: kg, gr, pcs)");
    return std::nullopt;
}

RawMaterialWrite RawMaterialRules::write(
    const std::optional<QVariantMap> &row, const Input &input, const QDateTime &now)
{
    RawMaterialWrite write;
    write.create = !row.has_value();
    write.id = write.create ? QStringLiteral("rm_") + QString::number(now.toMSecsSinceEpoch())
                            : RowValue::text(*row, QStringLiteral("id")).value_or(QString());
    write.name = input.name.trimmed();
    write.sku = input.sku.trimmed();
    write.unit = input.unit.trimmed();
    write.cost = RupiahInput::parse(input.price).value_or(0);
    write.stock = write.create ? CatalogueNumbers::decimalOrZero(input.stock) : 0;
    write.trackingActive = input.trackingActive;
    write.now = IsoTime::toLocalIso(now);
    return write;
}
