#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The prices of the catalogue's products per delivery service, as read.
// A till may carry tens of thousands of them and uses one service's at a
// time, so a service's product-to-price map is made only when asked for.
class DeliveryPriceTable
{
public:
    using Prices = QList<QPair<QString, double>>;

    DeliveryPriceTable() = default;
    // Rows in table order, by service id.
    explicit DeliveryPriceTable(QHash<qint64, Prices> byService) : m_byService(std::move(byService)) { }

    // Product id to price for one service; a later row for the same product
    // wins. Empty for a service without prices.
    QHash<QString, double> pricesFor(qint64 serviceId) const;
    QList<qint64> serviceIds() const { return m_byService.keys(); }
    bool isEmpty() const { return m_byService.isEmpty(); }

private:
    QHash<qint64, Prices> m_byService;
};
