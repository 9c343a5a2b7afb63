#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace sql {
class Database;
}

// The active promotions as stored, highest value first; turning a row into
// a rule is the evaluator's business.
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
};
