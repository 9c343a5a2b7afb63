#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class LocalDatabase;

// Rows of the selling screen's catalogue written straight into a test
// database: categories, products (any column of `products` by name), raw
// materials and recipes, delivery prices and option-group links.
class SampleCatalogue
{
public:
    explicit SampleCatalogue(LocalDatabase &database) : m_database(database) { }

    void category(const QString &id, const QString &name);
    // `columns` adds or replaces columns of the row (id, categoryId, name and
    // price are set from the arguments).
    void product(const QString &id, const QString &categoryId, const QString &name, double price,
        const QVariantMap &columns = {});
    void rawMaterial(const QString &id, double stock);
    void recipe(const QString &productId, const QString &rawMaterialId, double quantityUsed);
    void deliveryService(qint64 id, const QString &name, bool active = true);
    void deliveryPrice(qint64 serviceId, const QString &productId, double finalPrice);
    void extraGroupLink(const QString &productId, const QString &groupId);
    // Forty products in five categories, half of them with a picture drawn
    // into `pictureFolder` (which must be one of the till's own folders).
    void fortyWithPictures(const QString &pictureFolder);

private:
    void exec(const QByteArray &sqlText, const QVariantList &values);

    LocalDatabase &m_database;
    int m_rows = 0;
};
