/*
 * Builds one service's price map from its stored rows on each call.
 */
#include "models/delivery_price_table.h"

QHash<QString, double> DeliveryPriceTable::pricesFor(qint64 serviceId) const
{
    QHash<QString, double> prices;
    const auto found = m_byService.constFind(serviceId);
    if (found == m_byService.constEnd())
        return prices;
    prices.reserve(found->size());
    // insert replaces an earlier entry, so walking in row order lets the later one win.
    for (const QPair<QString, double> &price : *found)
        prices.insert(price.first, price.second);
    return prices;
}
