#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The parts of a stored sale's item list the closing figures count: each
// line's product name, quantity, price and option names, bill remainders
// left out. A closing reads a whole shift of lists (about 2 KB each), so the
// common shape is read straight from the bytes; any text that shape does not
// cover (escapes, non-ASCII bytes, odd names, options stored as text, deep
// nesting, invalid JSON) is read by the full JSON parser instead, which
// alone decides what such a text means.
namespace ClosingLines {

struct Line
{
    QString name;
    // 1 and 0 when absent or not a number.
    double quantity = 1;
    double price = 0;
    // Non-empty option names, in list order.
    QStringList extras;

    bool operator==(const Line &) const = default;
};

// None when the text is no JSON array: the sale adds no lines.
std::optional<QList<Line>> read(const QByteArray &itemsJson);

// The byte-level reading alone; none when the text is outside the shape it
// covers (then fullRead decides).
std::optional<QList<Line>> quickRead(const QByteArray &itemsJson);
// The full parser's reading.
std::optional<QList<Line>> fullRead(const QByteArray &itemsJson);

} // namespace ClosingLines
