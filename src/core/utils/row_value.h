#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Reads one column of a stored row that may be absent, NULL or of the wrong
// type. Every reader of a loose row goes through here so that they agree on
// what counts as "no value".
class RowValue
{
public:
    // Absent or NULL: nothing. A text that does not read as a number is
    // nothing too, rather than a silent 0.
    static std::optional<double> number(const QVariantMap &row, const QString &key);
    // Absent or NULL: nothing; anything else as its text.
    static std::optional<QString> text(const QVariantMap &row, const QString &key);
};
