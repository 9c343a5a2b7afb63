#pragma once

#include <QString>
#include <QVariantList>

class LocalDatabase;

// Option groups, options with their recipes, and commission groups written
// straight into a test database.
class ExtrasSeed
{
public:
    explicit ExtrasSeed(LocalDatabase &database) : m_database(database) { }

    void group(const QString &id, const QString &name, const QString &selectionMode, bool required);
    void option(const QString &id, const QString &groupId, const QString &name, double price,
        const QString &stockMode = QStringLiteral("none"));
    void optionRecipe(const QString &extraId, const QString &rawMaterialId, double quantityUsed);
    void rawMaterial(const QString &id, double stock);
    // `productIds` and `employees` are JSON texts as the cloud sends them.
    void commissionGroup(qint64 id, const QString &name, const QString &valueType, double value, bool mandatory,
        const QString &productIds, const QString &employees, const QString &type = QStringLiteral("per_product"),
        bool active = true);

    void promo(const QString &id, const QString &name, const QString &type, double value, double minOrder,
        const QString &scope, const QString &productIds = QString());

private:
    void exec(const QByteArray &sqlText, const QVariantList &values);

    LocalDatabase &m_database;
    int m_rows = 0;
};
