#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A stored sale's payment list as the money figures read it, without
// trusting its shape: a JSON null counts as an absent field, a value of
// another type is marked bad, so each way of splitting the money
// (PaymentSplit) decides what a bad field means for it.
//
// A closing reads a shift of these lists, so the common shape (objects of
// ASCII strings, numbers, null) is read straight from the bytes; any text
// that shape does not cover (escapes, non-ASCII bytes, invalid JSON,
// numbers out of range, deep nesting) is read by the full JSON parser
// instead, which alone decides what such a text means.
namespace PaymentList {

struct Entry
{
    // The element is a JSON object; the fields below are read only then.
    bool object = false;
    std::optional<QString> method;
    bool methodBad = false;
    std::optional<double> amount;
    bool amountBad = false;
    // What the payment settled and the change it gave, when the sale kept
    // them; a value of another type is ignored.
    std::optional<double> applied;
    std::optional<double> change;
    std::optional<QString> label;
    bool labelBad = false;

    bool readable() const { return object && !methodBad && !amountBad; }
    bool operator==(const Entry &) const = default;
};

struct List
{
    // The text was a JSON array.
    bool decoded = false;
    QList<Entry> entries;

    bool operator==(const List &) const = default;
};

// The list of a stored UTF-8 text.
List read(const QByteArray &paymentsJson);

// The byte-level reading alone; none when the text is outside the shape it
// covers (then fullRead decides).
std::optional<List> quickRead(const QByteArray &paymentsJson);
// The full parser's reading.
List fullRead(const QByteArray &paymentsJson);

} // namespace PaymentList
