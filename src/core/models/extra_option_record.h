#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One option of an option group ("extra"), stored or just typed in the
// group dialog.
struct ExtraOptionRecord
{
    // Nothing for an option typed in and not saved yet.
    std::optional<QString> id;
    QString name;
    double price = 0;

    static ExtraOptionRecord fromRow(const QVariantMap &row);
};
