#pragma once

#include "utils/json_util.h"

#include <QVariant>
#include <QVariantMap>

// A stored row's columns the way the cloud is sent them: NULL and absent
// columns become null, numbers stay numbers in the form SQLite holds them
// (an INTEGER column as 2, a REAL one as 2.0), anything else is text.
class RowJson
{
public:
    RowJson() = delete;

    static OrderedJson of(const QVariant &value);
    static OrderedJson column(const QVariantMap &row, const char *key);
    // The fallback when the column is absent or NULL.
    static OrderedJson columnOr(const QVariantMap &row, const char *key, OrderedJson fallback);
};
