#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <utility>

// Products sold (or refunded) over a shift, tallied by name in the order
// first seen; `Product` has `name`, `qty`, `total` and `extras` (option
// name and quantity pairs). The closing report counts whole quantities, the
// reprint of a closed shift keeps fractions, so the product type is theirs.
template <typename Product> class ProductTally
{
public:
    Product &entry(const QString &name)
    {
        const auto found = m_index.constFind(name);
        if (found != m_index.cend())
            return m_products[*found];
        m_index.insert(name, int(m_products.size()));
        m_products.append({ name, 0, 0, {} });
        return m_products.last();
    }

    // Largest quantity first; equal quantities keep the order first seen.
    QList<Product> sorted() &&
    {
        std::stable_sort(
            m_products.begin(), m_products.end(), [](const Product &a, const Product &b) { return a.qty > b.qty; });
        return std::move(m_products);
    }

    // The report's form of a product: name, qty, total and, when asked,
    // its extras as name and qty maps.
    static QVariantMap map(const Product &product, bool withExtras)
    {
        QVariantMap map { { QStringLiteral("name"), product.name }, { QStringLiteral("qty"), product.qty },
            { QStringLiteral("total"), product.total } };
        if (withExtras) {
            QVariantList extras;
            for (const auto &[name, qty] : product.extras)
                extras.append(QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("qty"), qty } });
            map.insert(QStringLiteral("extras"), extras);
        }
        return map;
    }

    static QList<QVariantMap> maps(const QList<Product> &products, bool withExtras)
    {
        QList<QVariantMap> maps;
        maps.reserve(products.size());
        for (const Product &product : products)
            maps.append(map(product, withExtras));
        return maps;
    }

private:
    QHash<QString, int> m_index;
    QList<Product> m_products;
};
