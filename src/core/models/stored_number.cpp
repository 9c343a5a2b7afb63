/*
 * Wraps a column value unchanged and converts it only on request.
 */
#include "models/stored_number.h"

StoredNumber StoredNumber::fromValue(const QVariant &value)
{
    StoredNumber stored;
    // A null carrying a type is dropped too, so all nulls compare equal.
    if (value.isValid() && !value.isNull())
        stored.m_value = value;
    return stored;
}

std::optional<double> StoredNumber::number() const
{
    if (isNull())
        return std::nullopt;
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}
