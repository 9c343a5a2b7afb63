/*
 * Decodes a sale's payments text into a list of entries, noting fields of the wrong type instead
 * of failing on them. read() tries quickRead(), which scans the bytes directly, and turns to
 * fullRead(), which builds a JSON tree, as soon as the scanner refuses anything. Both must give
 * the same entries for the same text, so a rule changed in one has to change in the other. An
 * element that is no object still yields an entry, which keeps entries in step with the array.
 */
#include "services/shifts/payment_list.h"

#include "utils/json_byte_scanner.h"
#include "utils/json_util.h"

#include <string_view>
#include <utility>

namespace {

using Kind = JsonByteScanner::Kind;
using Field = JsonByteScanner::Field;

// Missing and null leave both value and flag untouched, while any other non-string sets `bad`. An
// empty string is a present value, so callers can tell it from a missing one.
void readTextField(const OrderedJson &object, const char *key, std::optional<QString> &value, bool &bad)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return;
    if (!found->is_string()) {
        bad = true;
        return;
    }
    value = QString::fromStdString(found->get<std::string>());
}

// As readTextField over a field the scanner read; its strings are ASCII.
void takeTextField(const Field &field, std::optional<QString> &value, bool &bad)
{
    if (field.kind == Kind::String)
        value = QString::fromLatin1(field.text.data(), qsizetype(field.text.size()));
    else if (field.kind != Kind::Absent && field.kind != Kind::Null)
        bad = true;
}

// One payment object; false when the scanner was refused.
bool readEntry(JsonByteScanner &scan, PaymentList::Entry &entry)
{
    // A false return may leave the entry half filled; quickRead() then drops its whole list, so
    // such an entry is not seen.
    if (!scan.eat('{'))
        return false;
    entry.object = true;
    Field method;
    Field label;
    Field amount;
    Field applied;
    Field change;
    if (!scan.eat('}')) {
        do {
            std::string_view key;
            Field read;
            if (!scan.key(key) || !scan.value(read, 2))
                return false;
            // A key written twice keeps its last value, as the parser's object does.
            if (key == "method")
                method = read;
            else if (key == "methodLabel")
                label = read;
            else if (key == "amount")
                amount = read;
            else if (key == "applied_amount")
                applied = read;
            else if (key == "change_amount")
                change = read;
        } while (scan.eat(','));
        if (!scan.eat('}'))
            return false;
    }
    // Judged after the loop, so just the last value of a repeated key counts:
    // {"method":5,"method":"cash"} ends as "cash" with methodBad unset.
    takeTextField(method, entry.method, entry.methodBad);
    takeTextField(label, entry.label, entry.labelBad);
    for (const auto &[field, value] :
        { std::pair { &applied, &entry.applied }, std::pair { &change, &entry.change } }) {
        // A value of another type is passed over without a flag, unlike `amount` below, which
        // records it in amountBad.
        if (field->kind != Kind::Number)
            continue;
        double number = 0;
        // A number that cannot be converted refuses the whole text, leaving its meaning to the
        // full parser.
        if (!JsonByteScanner::toDouble(field->text, number))
            return false;
        *value = number;
    }
    if (amount.kind == Kind::Number) {
        double value = 0;
        if (!JsonByteScanner::toDouble(amount.text, value))
            return false;
        entry.amount = value;
    } else if (amount.kind != Kind::Absent && amount.kind != Kind::Null) {
        entry.amountBad = true;
    }
    return true;
}

} // namespace

namespace PaymentList {

List read(const QByteArray &paymentsJson)
{
    if (std::optional<List> quick = quickRead(paymentsJson))
        return std::move(*quick);
    return fullRead(paymentsJson);
}

std::optional<List> quickRead(const QByteArray &paymentsJson)
{
    JsonByteScanner scan(paymentsJson.constData(), paymentsJson.constData() + paymentsJson.size());
    if (!scan.eat('['))
        return std::nullopt;
    List list;
    list.decoded = true;
    // "[]" gives a decoded list without entries, which differs from text that is no array, where
    // fullRead() leaves `decoded` false.
    if (!scan.eat(']')) {
        do {
            Entry entry;
            if (scan.at('{')) {
                if (!readEntry(scan, entry))
                    return std::nullopt;
            } else {
                Field other;
                // Reads past an element that is no object; its value is dropped, and the entry is
                // appended with `object` still false.
                if (!scan.value(other, 1))
                    return std::nullopt;
            }
            list.entries.append(std::move(entry));
        } while (scan.eat(','));
        if (!scan.eat(']'))
            return std::nullopt;
    }
    // Anything left after the closing bracket refuses the text, even though the array itself was
    // read.
    if (!scan.atEnd())
        return std::nullopt;
    return list;
}

List fullRead(const QByteArray &paymentsJson)
{
    List list;
    const Result<OrderedJson> parsed = JsonUtil::parse(paymentsJson);
    // Unreadable text and a top level other than an array both return with `decoded` false and no
    // entries.
    if (!parsed || !parsed->is_array())
        return list;
    list.decoded = true;
    list.entries.reserve(qsizetype(parsed->size()));
    for (const OrderedJson &element : *parsed) {
        Entry entry;
        if (element.is_object()) {
            entry.object = true;
            readTextField(element, "method", entry.method, entry.methodBad);
            readTextField(element, "methodLabel", entry.label, entry.labelBad);
            for (const auto &[key, value] :
                { std::pair { "applied_amount", &entry.applied }, std::pair { "change_amount", &entry.change } }) {
                const auto found = element.find(key);
                // The type is tested first because get<double>() throws on a string.
                if (found != element.end() && found->is_number())
                    *value = found->get<double>();
            }
            const auto amount = element.find("amount");
            // A null amount is treated as missing: it neither sets the value nor raises amountBad.
            if (amount != element.end() && !amount->is_null()) {
                if (amount->is_number())
                    entry.amount = amount->get<double>();
                else
                    entry.amountBad = true;
            }
        }
        list.entries.append(entry);
    }
    return list;
}

} // namespace PaymentList
