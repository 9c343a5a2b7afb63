#include "services/pos/custom_item_rules.h"

#include "services/catalogue/catalogue_numbers.h"
#include "utils/rupiah_input.h"

std::optional<double> CustomItemRules::unitPrice(const QString &text)
{
    if (text.trimmed().isEmpty() || priceRefusal(text))
        return std::nullopt;
    return RupiahInput::parse(text);
}

std::optional<QString> CustomItemRules::priceRefusal(const QString &text)
{
    return CatalogueNumbers::amountRefusal(text, QStringLiteral("Harga satuan"));
}

bool CustomItemRules::canAdd(const QString &name, std::optional<double> unitPrice)
{
    // A missing price and a price of 0 both fail.
    return !name.trimmed().isEmpty() && unitPrice && *unitPrice > 0;
}

Product CustomItemRules::product(const QString &name, double unitPrice, qint64 nowMs)
{
    // The id comes from the caller's clock, so the same `nowMs` gives the same id.
    Product product;
    product.id = QStringLiteral("custom-") + QString::number(nowMs);
    product.name = name.trimmed();
    product.categoryId = QString();
    product.categoryName = QString::fromLatin1(kCategoryName);
    product.price = unitPrice;
    product.costPrice = 0;
    product.isAvailable = true;
    product.isPriceNegotiable = false;
    return product;
}
