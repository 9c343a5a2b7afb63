#pragma once

#include "models/product_choice.h"
#include "models/promo_record.h"
#include "models/promo_write.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class LocalDatabase;

namespace sql {
class Database;
}

// The promotions as stored: the active ones, highest value first, for the
// order engine (turning a row into a rule is the evaluator's business), and
// every row for the promo page, which writes them on this till only.
class PromoStore
{
public:
    // Optional columns are nullopt when the row has no such column or a null.
    struct Row
    {
        QString id;
        QString name;
        QString type;
        QVariant value;
        std::optional<double> minOrder;
        std::optional<QString> scope;
        bool hasProductColumn = false;
        std::optional<QString> productIds;
        bool isAutomatic = false;
    };

    static Result<QList<Row>> readActive(sql::Database &db);

    // Every promotion, newest first, as the promo page lists them.
    static Result<QList<PromoRecord>> allRows(LocalDatabase &database);
    // The products a per-product promo may name: available, not raw
    // materials, by name.
    static Result<QList<ProductChoice>> productChoices(LocalDatabase &database);
    // Insert a new row or update the form's ten columns of an existing one.
    static Result<void> save(LocalDatabase &database, const PromoWrite &promo);
    static Result<void> remove(LocalDatabase &database, const QString &id);
};
