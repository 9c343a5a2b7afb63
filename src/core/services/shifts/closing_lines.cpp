/*
 * Turns a sale's stored item list into the lines a closing counts, trying a single pass over the
 * bytes first and parsing the text in full when that pass gives up. The quick pass walks the list
 * with one scanner that readLine and readExtras move forward in turn; a false from either ends the
 * pass and drops the lines gathered so far, so a half-read list never reaches the caller. Since
 * read returns the quick answer whenever there is one, both routes have to agree on names,
 * defaults and skipped lines.
 */
#include "services/shifts/closing_lines.h"

#include "services/shifts/closing_figures.h"
#include "store/sales/sale_takings.h"
#include "utils/json_byte_scanner.h"
#include "utils/json_util.h"

#include <string_view>
#include <vector>

namespace {

using Kind = JsonByteScanner::Kind;
using Field = JsonByteScanner::Field;

// A line's option list: the non-empty text names of its objects.
bool readExtras(JsonByteScanner &scan, std::vector<std::string_view> &extras)
{
    if (!scan.eat('['))
        return false;
    if (scan.eat(']'))
        return true;
    // A continue in this do-while jumps to the condition, so the comma after a skipped entry is
    // still eaten.
    do {
        if (!scan.at('{')) {
            Field other;
            // The number passed to value is how many brackets are open around it: list, line and
            // options make 3 here, and 4 inside an option object.
            if (!scan.value(other, 3))
                return false;
            continue;
        }
        (void)scan.eat('{');
        Field name;
        if (!scan.eat('}')) {
            do {
                std::string_view key;
                Field read;
                if (!scan.key(key) || !scan.value(read, 4))
                    return false;
                // A repeated key overwrites the earlier one, so the last name in the object
                // counts.
                if (key == "name")
                    name = read;
            } while (scan.eat(','));
            if (!scan.eat('}'))
                return false;
        }
        if (name.kind == Kind::String && !name.text.empty())
            extras.push_back(name.text);
    } while (scan.eat(','));
    return scan.eat(']');
}

// One line object; `lines` gains it unless it is a bill's remainder.
// `extras` is scratch space kept across the lines of a list.
bool readLine(JsonByteScanner &scan, std::vector<std::string_view> &extras, QList<ClosingLines::Line> &lines)
{
    if (!scan.eat('{'))
        return false;
    Field productName;
    Field productNameSnake;
    Field productId;
    Field productIdSnake;
    Field quantity;
    Field price;
    extras.clear();
    if (!scan.eat('}')) {
        do {
            std::string_view key;
            if (!scan.key(key))
                return false;
            if (key == "extras") {
                // A second extras key replaces the first one's names instead of adding to them.
                extras.clear();
                if (scan.at('[')) {
                    if (!readExtras(scan, extras))
                        return false;
                    continue;
                }
                Field other;
                if (!scan.value(other, 2))
                    return false;
                // Options kept as text are parsed again: the full parser's job.
                if (other.kind == Kind::String)
                    return false;
                continue;
            }
            Field read;
            if (!scan.value(read, 2))
                return false;
            if (key == "productName")
                productName = read;
            else if (key == "product_name")
                productNameSnake = read;
            else if (key == "productId")
                productId = read;
            else if (key == "product_id")
                productIdSnake = read;
            else if (key == "quantity")
                quantity = read;
            else if (key == "price")
                price = read;
        } while (scan.eat(','));
        if (!scan.eat('}'))
            return false;
    }

    // The whole object has been consumed by now, so returning true leaves the scanner just behind
    // it with the line merely left out. The first id that is a string settles it: a text productId
    // without the prefix keeps the line even if product_id has it, while a numeric productId
    // passes the choice on to product_id.
    for (const Field *id : { &productId, &productIdSnake }) {
        if (id->kind != Kind::String)
            continue;
        if (id->text.starts_with(
                std::string_view(SaleTakings::kRemainderPrefix.data(), size_t(SaleTakings::kRemainderPrefix.size()))))
            return true;
        break;
    }
    ClosingLines::Line out;
    out.name = QStringLiteral("Unknown");
    // Null or absent moves on to the other spelling, but an empty string is taken as the name:
    // null with "Teh" gives "Teh", "" with "Teh" gives "".
    for (const Field *name : { &productName, &productNameSnake }) {
        if (name->kind == Kind::Absent || name->kind == Kind::Null)
            continue;
        // A name of another type is printed as JSON: the full parser's job.
        if (name->kind != Kind::String)
            return false;
        out.name = QString::fromLatin1(name->text.data(), qsizetype(name->text.size()));
        break;
    }
    if (quantity.kind == Kind::Number && !JsonByteScanner::toDouble(quantity.text, out.quantity))
        return false;
    if (price.kind == Kind::Number && !JsonByteScanner::toDouble(price.text, out.price))
        return false;
    out.extras.reserve(qsizetype(extras.size()));
    for (const std::string_view extra : extras)
        out.extras.append(QString::fromLatin1(extra.data(), qsizetype(extra.size())));
    lines.append(std::move(out));
    return true;
}

// A number field of a stored line; absent, null or of another type gives
// the fallback, so one odd line never drops the rest of the shift.
double lineNumber(const OrderedJson &line, const char *key, double fallback)
{
    const auto found = line.find(key);
    return found != line.end() && found->is_number() ? found->get<double>() : fallback;
}

// Follows readLine's order of keys, and also settles the case that one refuses: a name stored as
// the number 12 becomes the text "12".
QString lineName(const OrderedJson &line)
{
    for (const char *key : { "productName", "product_name" }) {
        const auto found = line.find(key);
        if (found == line.end() || found->is_null())
            continue;
        return found->is_string() ? QString::fromStdString(found->get<std::string>())
                                  : QString::fromStdString(found->dump());
    }
    return QStringLiteral("Unknown");
}

} // namespace

namespace ClosingLines {

std::optional<QList<Line>> read(const QByteArray &itemsJson)
{
    // An empty list is still an answer: for [] the optional holds a list of no lines, so the full
    // parser is not run.
    if (std::optional<QList<Line>> quick = quickRead(itemsJson))
        return quick;
    return fullRead(itemsJson);
}

std::optional<QList<Line>> quickRead(const QByteArray &itemsJson)
{
    JsonByteScanner scan(itemsJson.constData(), itemsJson.constData() + itemsJson.size());
    if (!scan.eat('['))
        return std::nullopt;
    QList<Line> lines;
    std::vector<std::string_view> extras;
    if (!scan.eat(']')) {
        do {
            if (scan.at('{')) {
                if (!readLine(scan, extras, lines))
                    return std::nullopt;
                continue;
            }
            Field other;
            if (!scan.value(other, 1))
                return std::nullopt;
        } while (scan.eat(','));
        if (!scan.eat(']'))
            return std::nullopt;
    }
    // Text left after the closing bracket makes the array only part of the input, so the lines
    // read are given up.
    if (!scan.atEnd())
        return std::nullopt;
    return lines;
}

std::optional<QList<Line>> fullRead(const QByteArray &itemsJson)
{
    const Result<OrderedJson> items = JsonUtil::parse(itemsJson);
    if (!items || !items->is_array())
        return std::nullopt;
    QList<Line> lines;
    for (const OrderedJson &line : *items) {
        if (!line.is_object() || ClosingFiguresRules::isBillRemainder(line))
            continue;
        Line out;
        out.name = lineName(line);
        out.quantity = lineNumber(line, "quantity", 1);
        out.price = lineNumber(line, "price", 0);
        for (const OrderedJson &extra : ClosingFiguresRules::lineExtras(line)) {
            if (!extra.is_object())
                continue;
            const auto name = extra.find("name");
            if (name == extra.end() || !name->is_string() || name->get<std::string>().empty())
                continue;
            out.extras.append(QString::fromStdString(name->get<std::string>()));
        }
        lines.append(std::move(out));
    }
    return lines;
}

} // namespace ClosingLines
