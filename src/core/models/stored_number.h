#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// A number column as SQLite handed it back: nothing, a whole number, a real
// or text. The forms show a whole number without a fraction and a real with
// one ("12" against "12.0"), and text exactly as stored, so the storage
// class travels with the value.
class StoredNumber
{
public:
    StoredNumber() = default;
    // A column value as the statement read it (qint64, double, text or null).
    static StoredNumber fromValue(const QVariant &value);

    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    // Nothing for null, and for text that does not read as a number (rather
    // than a silent 0).
    std::optional<double> number() const;
    // The value as read, for the formatters that show a stored figure.
    const QVariant &value() const { return m_value; }

    bool operator==(const StoredNumber &other) const { return m_value == other.m_value; }

private:
    QVariant m_value;
};
