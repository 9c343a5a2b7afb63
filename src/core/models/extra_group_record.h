#pragma once

#include "models/extra_option_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One option group ("extra") with its options and the products that offer
// it, as the extras page lists and edits it.
struct ExtraGroupRecord
{
    QString id;
    QString name;
    // "single", "multiple", or nothing when NULL.
    std::optional<QString> selectionMode;
    bool isRequired = false;
    // In stored order.
    QList<ExtraOptionRecord> options;
    // In link order; a product linked twice comes twice.
    QStringList linkedProductIds;

    // The group's own columns; its options and links are filled by the reader.
    static ExtraGroupRecord fromRow(const QVariantMap &row);
};
