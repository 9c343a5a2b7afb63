#include "services/pos/custom_item_rules.h"

qint64 CustomItemRules::unitPrice(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.size() > kMaxPriceDigits)
        return 0;
    return digits.toLongLong();
}

bool CustomItemRules::canAdd(const QString &name, qint64 unitPrice)
{
    return !name.trimmed().isEmpty() && unitPrice > 0;
}

Product CustomItemRules::product(const QString &name, qint64 unitPrice, qint64 nowMs)
{
    Product product;
    product.id = QStringLiteral("custom-") + QString::number(nowMs);
    product.name = name.trimmed();
    product.categoryId = QString();
    product.categoryName = QString::fromLatin1(kCategoryName);
    product.price = static_cast<double>(unitPrice);
    product.costPrice = 0;
    product.isAvailable = true;
    product.isPriceNegotiable = false;
    return product;
}
