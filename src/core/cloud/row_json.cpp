/*
 * Turns one database value, or one named column of a row, into JSON; the column readers end in
 * of(), which goes by the type the QVariant holds.
 */
#include "cloud/row_json.h"

OrderedJson RowJson::of(const QVariant &value)
{
    // QVariantMap::value() gives an invalid QVariant for an absent column, so that case and NULL
    // meet here.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // A bool leaves as 1 or 0, not as true or false.
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

OrderedJson RowJson::column(const QVariantMap &row, const char *key)
{
    return of(row.value(QLatin1String(key)));
}

OrderedJson RowJson::columnOr(const QVariantMap &row, const char *key, OrderedJson fallback)
{
    OrderedJson value = column(row, key);
    return value.is_null() ? std::move(fallback) : value;
}
