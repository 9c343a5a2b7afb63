#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace sql {
class Database;
}

// The raw materials of the sample outlet as its cloud keeps them, in the
// stand-in's uploads file: the sample's list at first, then what the tills
// report. A sale uploaded as paid takes what its lines use by the recipes
// of the sample's products and options, and gives it back when it comes
// again refunded or voided; a material a till uploads (made or counted on
// the till) replaces the cloud's row. The raw-material pull therefore
// answers the stock a till's sales left, as the back office would.
class SampleStock
{
public:
    SampleStock(sql::Database &uploads, const OrderedJson &sample);

    // Creates the table and adds the sample's materials it does not hold yet.
    Result<void> open();

    // The list the raw-material pull answers, in the sample's order.
    OrderedJson rawMaterials() const;

    // A sale arrived; `previous` is the body its last upload left, null
    // when it is new. Sent again unchanged it changes nothing.
    void saleArrived(const OrderedJson &previous, const OrderedJson &sale);
    // A "raw_material" item of the common upload.
    void materialArrived(const OrderedJson &item);

private:
    using Uses = QList<std::pair<QString, double>>;
    // Raw material id to the amount the sale's lines use while it counts
    // as sold.
    QHash<QString, double> usesOf(const OrderedJson &sale) const;
    void take(const QString &materialId, double amount);

    sql::Database &m_uploads;
    const OrderedJson &m_sample;
    QHash<QString, Uses> m_productRecipes;
    QHash<QString, Uses> m_optionRecipes;
};
